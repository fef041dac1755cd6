// The recent-units file: one name a line, written whole or not at all.
#include "SystemManager/RecentUnitsFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_recent_units_file {

namespace
{

TEST(RecentUnitsFile, ListRoundTripsAMissingFileReadsAsNoneAndABadPathIsRefused)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QString const path = home.filePath(QStringLiteral("deep/folder/recent.txt"));
    QStringList names{QStringLiteral("Hall")};
    EXPECT_FALSE(cRecentUnitsFile::Read(path, names));
    EXPECT_EQ(names, QStringList{QStringLiteral("Hall")});

    QStringList const written{QStringLiteral("Stage"), QString::fromUtf8("B\xc3\xbchne"), QStringLiteral("")};
    ASSERT_TRUE(cRecentUnitsFile::Write(path, written));
    QStringList read;
    ASSERT_TRUE(cRecentUnitsFile::Read(path, read));
    EXPECT_EQ(read, written);

    // A folder where the file should be: nothing written, the folder kept.
    EXPECT_FALSE(cRecentUnitsFile::Write(home.path(), written));
    EXPECT_FALSE(cRecentUnitsFile::CanHold(QStringLiteral("Two\nLines")));
    EXPECT_FALSE(cRecentUnitsFile::CanHold(QStringLiteral("Two\rLines")));
    EXPECT_TRUE(cRecentUnitsFile::CanHold(QStringLiteral("One line")));
}

} // namespace

}  // namespace test_recent_units_file
