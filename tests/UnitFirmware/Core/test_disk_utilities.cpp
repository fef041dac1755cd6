// Disk utilities: free space, removing a folder tree (with what cannot be removed), and
// the links inside a tree that are removed as links.
#include "UnitFirmware/Core/DiskUtilities.h"

#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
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
    if (geteuid() == 0)
        GTEST_SKIP() << "root removes files from read-only folders";
    cLogCapture log;
    QTemporaryDir root;
    QString const tree = root.filePath("tree");
    ASSERT_TRUE(QDir().mkpath(tree + "/locked"));
    Touch(tree + "/locked/file");
    QFile::setPermissions(tree + "/locked", QFile::ReadOwner | QFile::ExeOwner);
    RecursivelyRemoveDirectory(tree);
    EXPECT_TRUE(log.HasError("Unable to remove file: "));
    EXPECT_TRUE(log.HasError("Unable to remove directory: "));
    EXPECT_TRUE(QDir(tree + "/locked").exists());
    QFile::setPermissions(tree + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
