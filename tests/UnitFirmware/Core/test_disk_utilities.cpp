// Disk utilities: free space, removing a folder tree (with what cannot be removed), and
// the links inside a tree that are removed as links.
#include "UnitFirmware/Core/DiskUtilities.h"

#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_disk_utilities {

namespace {
// Root passes permission checks through its file capabilities. For as long as this lives the
// calling thread (capabilities are per thread) runs without them, as any other user would,
// so a read-only folder holds its files; the permitted set is left alone and they come back.
class cWithoutFileCapabilities
{
public:
    cWithoutFileCapabilities()
    {
        mHeader.version = _LINUX_CAPABILITY_VERSION_3;
        mHeader.pid = 0;
        mOk = syscall(SYS_capget, &mHeader, mSaved) == 0;
        if (!mOk)
            return;
        __user_cap_data_struct dropped[2] = {mSaved[0], mSaved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            dropped[cap / 32].effective &= ~(1u << (cap % 32));
        mOk = syscall(SYS_capset, &mHeader, dropped) == 0;
    }
    ~cWithoutFileCapabilities()
    {
        if (mOk)
            syscall(SYS_capset, &mHeader, mSaved);
    }
    bool Ok() const { return mOk; }

private:
    __user_cap_header_struct mHeader{};
    __user_cap_data_struct mSaved[2]{};
    bool mOk = false;
};

void Touch(QString const& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}
} // namespace

TEST(DiskUtilities, FreeSpace)
{
    QTemporaryDir dir;
    EXPECT_GE(DetermineFreeDiskSpace(dir.path()), 0);
    EXPECT_EQ(DetermineFreeDiskSpace(dir.path() + "/does/not/exist"), -1);
}

TEST(DiskUtilities, RemovesATreeAndItsEmptyParent)
{
    cLogCapture log;
    QTemporaryDir root;
    Touch(root.filePath("stays"));   // keeps the root from being left empty
    QString const parent = root.filePath("parent");
    QString const tree = parent + "/tree";
    ASSERT_TRUE(QDir().mkpath(tree + "/a/b"));
    Touch(tree + "/file");
    Touch(tree + "/.hidden");
    Touch(tree + "/a/b/deep");
    // A link to a folder outside the tree: the link goes, what it points at stays.
    QTemporaryDir outside;
    Touch(outside.filePath("keep"));
    ASSERT_TRUE(QFile::link(outside.path(), tree + "/a/link"));

    RecursivelyRemoveDirectory(tree);
    EXPECT_FALSE(QDir(tree).exists());
    EXPECT_FALSE(QDir(parent).exists());   // left empty, so removed too
    EXPECT_TRUE(QDir(root.path()).exists());
    EXPECT_TRUE(QFile::exists(outside.filePath("keep")));
    EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join("\n").toStdString();

    // A path that does not exist: nothing happens, nothing is logged.
    RecursivelyRemoveDirectory(root.filePath("nothing/here"));
    EXPECT_TRUE(log.Errors().isEmpty());
    SyncFS();
}

TEST(DiskUtilities, AFileThatCannotBeRemovedIsReportedAndItsFoldersStay)
{
    cLogCapture log;
    QTemporaryDir root;
    QString const tree = root.filePath("tree");
    ASSERT_TRUE(QDir().mkpath(tree + "/locked"));
    Touch(tree + "/locked/file");
    QFile::setPermissions(tree + "/locked", QFile::ReadOwner | QFile::ExeOwner);
    {
        cWithoutFileCapabilities asAnyUser;
        ASSERT_TRUE(asAnyUser.Ok());
        RecursivelyRemoveDirectory(tree);
    }
    EXPECT_TRUE(log.HasError("Unable to remove file: "));
    EXPECT_TRUE(log.HasError("Unable to remove directory: "));
    EXPECT_TRUE(QDir(tree + "/locked").exists());
    QFile::setPermissions(tree + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace test_disk_utilities
