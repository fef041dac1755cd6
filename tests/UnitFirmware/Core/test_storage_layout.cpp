// The stored layout of each offline unit type: every region its objects take from the
// non-volatile store, in the order they take them, with the word each two-byte region holds
// once the unit is built (the objects' sentinels), and the store's free position at the end.
// A unit's stored settings are found again only while this layout stays as it is, so it is
// compared with the layout kept beside this test (data/storage-<type>.txt). Setting
// ZRX_WRITE_STORAGE_LAYOUT to a folder writes the layouts there instead.
#include "OfflineUnitTypeFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <vector>

namespace test_storage_layout {

namespace {

using eType = nZRXUnitType::eZRXUnitType;

struct sRegion {
    quint64 offset;
    size_t size;
};

class StorageLayout : public cOfflineUnitTypeFixture
{
protected:
    void TearDown() override
    {
        cNonVolatileStorageManager::SetAllocationObserver(nullptr);
        cOfflineUnitTypeFixture::TearDown();
    }

    // The layout as text: one line per region ("offset size" and, for two-byte regions, the
    // word they hold), then "free" and the store's free position.
    QString Layout()
    {
        std::vector<sRegion> regions;
        cNonVolatileStorageManager const* store = nullptr;
        cNonVolatileStorageManager::SetAllocationObserver(
            [&](cNonVolatileStorageManager const& s, quint64 offset, size_t size) {
                if (!store)
                    store = &s;
                if (&s == store)
                    regions.push_back({offset, size});
            });
        // A first start: the words are the objects' defaults, whatever an earlier case in
        // this home stored.
        QFile::remove(cFileLocations::NonVolatileFilePath());
        mUnit = nOfflineUnit::Build(GetParam());
        cNonVolatileStorageManager::SetAllocationObserver(nullptr);
        EXPECT_EQ(store, mUnit->GetNonVolatileStorage()) << "the unit's own store takes the first region";

        QString text;
        QTextStream out(&text);
        for (sRegion const& r : regions) {
            out << r.offset << ' ' << r.size;
            if (r.size == 2)
                out << ' ' << ReadCellWord(store->StartAddress() + r.offset);
            out << '\n';
        }
        out << "free " << store->NextFreeOffset() << '\n';
        return text;
    }
};

TEST_P(StorageLayout, EveryObjectKeepsItsCellsWhereTheUnitStoredThem)
{
    QString const actual = Layout();
    QString const file = QStringLiteral("storage-%1.txt").arg(QLatin1String(UnitTypeName(GetParam())));
    QByteArray const writeTo = qgetenv("ZRX_WRITE_STORAGE_LAYOUT");
    if (!writeTo.isEmpty()) {
        QFile out(QString::fromLocal8Bit(writeTo) + '/' + file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toLatin1());
        return;
    }
    QFile in(QStringLiteral(ZRX_UNIT_TEST_DATA_DIR "/") + file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << in.fileName().toStdString();
    QStringList const expected = QString::fromLatin1(in.readAll()).split('\n');
    QStringList const lines = actual.split('\n');
    // The first line that differs says which object moved.
    for (int i = 0; i < std::min(expected.size(), lines.size()); ++i)
        ASSERT_EQ(lines[i].toStdString(), expected[i].toStdString()) << "region " << i;
    EXPECT_EQ(lines.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, StorageLayout,
                         testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_32_TOVEMARK,
                                         nZRXUnitType::ZRX_16_DUNMOLE),
                         UnitTypeCaseName);

} // namespace

}  // namespace test_storage_layout
