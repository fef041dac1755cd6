// The entry file of the preset library, byte for byte, read back and written whole; and the
// unit objects each entry type holds for the channel or way a page addresses.
#include "TempHome.h"

#include "SystemManager/Library/LibraryEntry.h"
#include "SystemManager/Library/LibraryFile.h"
#include "SystemManager/Library/LibraryMapping.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace test_library_file {

namespace
{
using namespace nLibraryEntryType;

// A Gate entry: type 7, version 1, two objects, the gate's status (type 1, 5 bytes) and its
// side-chain filter's (type 2, 3 bytes).
QByteArray const GATE_ENTRY = QByteArray::fromHex("07 01 02"
                                                  "01 0005 0102030405"
                                                  "02 0003 fffe00");

std::vector<sLibraryEntryObject> GateObjects()
{
    return {{LIBRARY_OBJECT_GATE, QByteArray::fromHex("0102030405")}, {LIBRARY_OBJECT_GATE_SCF, QByteArray::fromHex("fffe00")}};
}

TEST(LibraryFileTest, AGateEntryIsWrittenAndReadByteForByte)
{
    EXPECT_EQ(nLibraryFile::Encode(LIBRARY_ENTRY_GATE, GateObjects()).toHex(), GATE_ENTRY.toHex());

    std::vector<sLibraryEntryObject> read;
    EXPECT_EQ(nLibraryFile::Decode(GATE_ENTRY, read), QString());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].objectType, quint32(LIBRARY_OBJECT_GATE));
    EXPECT_EQ(read[0].payload, QByteArray::fromHex("0102030405"));
    EXPECT_EQ(read[1].objectType, quint32(LIBRARY_OBJECT_GATE_SCF));
    EXPECT_EQ(read[1].payload, QByteArray::fromHex("fffe00"));

    // An object the unit could not give is kept with length 0.
    EXPECT_EQ(nLibraryFile::Encode(LIBRARY_ENTRY_COMP, {{LIBRARY_OBJECT_COMPRESSOR, QByteArray()}}).toHex(),
              QByteArray("08010103" "0000"));
}

TEST(LibraryFileTest, DamagedFilesGiveTheirMessageAndNoObject)
{
    QString const version = QStringLiteral("Library file version is not supported");
    QString const read = QStringLiteral("Error while reading library file");
    struct sCase {
        char const* what;
        QByteArray bytes;
        QString message;
        std::size_t objects;
    };
    sCase const cases[] = {
        {"no objects", QByteArray::fromHex("070100"), QString(), 0},
        {"bytes after the last object", GATE_ENTRY + "junk", QString(), 2},
        {"empty", QByteArray(), version, 0},
        {"version 2", QByteArray::fromHex("070200"), version, 0},
        {"version 0", QByteArray::fromHex("070000"), version, 0},
        {"no version", QByteArray::fromHex("07"), version, 0},
        {"no count", QByteArray::fromHex("0701"), read, 0},
        {"count 2, one object", GATE_ENTRY.left(11), read, 0},
        {"cut inside a length", GATE_ENTRY.left(5), read, 0},
        {"cut inside a payload", GATE_ENTRY.left(GATE_ENTRY.size() - 1), read, 0},
        {"length beyond the file", QByteArray::fromHex("07010101ffff00"), read, 0},
        // No such entry type: nothing to recall, and nothing to say.
        {"entry type 13", QByteArray::fromHex("0d0101010001aa"), QString(), 0},
        {"entry type 255", QByteArray::fromHex("ff"), QString(), 0},
    };
    for (sCase const& c : cases) {
        std::vector<sLibraryEntryObject> objects = GateObjects();
        EXPECT_EQ(nLibraryFile::Decode(c.bytes, objects), c.message) << c.what;
        EXPECT_EQ(objects.size(), c.objects) << c.what;
    }
}

TEST(LibraryFileTest, SavingWritesWholeFilesAndReplacesOnlyWithACompleteOne)
{
    QString const folder = cTempHome::Path() + "/lib/Gate";
    QString const path = folder + "/Vocal.lbf";
    QString error;
    ASSERT_TRUE(nLibraryFile::Save(path, LIBRARY_ENTRY_GATE, GateObjects(), error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), GATE_ENTRY);
    file.close();
    std::vector<sLibraryEntryObject> read;
    EXPECT_EQ(nLibraryFile::Load(path, read), QString());
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(nLibraryFile::Load(folder + "/Missing.lbf", read), QStringLiteral("Library file version is not supported"));

    // Objects that do not fit the format leave the old file as it was, and no stray file.
    std::vector<sLibraryEntryObject> tooLong{{LIBRARY_OBJECT_GATE, QByteArray(70000, 'x')}};
    EXPECT_FALSE(nLibraryFile::Save(path, LIBRARY_ENTRY_GATE, tooLong, error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), GATE_ENTRY);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Vocal.lbf"});

    // A folder that cannot be made (a file is in its place) is a failure with a reason.
    QFile blocker(cTempHome::Path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    error.clear();
    EXPECT_FALSE(nLibraryFile::Save(cTempHome::Path() + "/blocked/Gate/x.lbf", LIBRARY_ENTRY_GATE, GateObjects(), error));
    EXPECT_FALSE(error.isEmpty());
}

QStringList Names(QVector<sLibraryMappedObject> const& mapped, bool partners = false)
{
    QStringList names;
    for (sLibraryMappedObject const& object : mapped)
        names << (partners ? object.partnerName : object.name);
    return names;
}

TEST(LibraryMappingTest, EachEntryTypeNamesItsObjectsInFileOrder)
{
    sLibraryLocation input;
    input.input = 0;
    EXPECT_EQ(Names(nLibraryMapping::Map(LIBRARY_ENTRY_INPUT, input)),
              (QStringList{"Delay, Input Channel 01", "Gate Input Channel 01", "SCF Gate, Input Channel 01",
                           "Compressor Input Channel 01", "Parametric EQ, Input Channel 01"}));
    EXPECT_TRUE(Names(nLibraryMapping::Map(LIBRARY_ENTRY_INPUT, input), true).join("").isEmpty());

    sLibraryLocation zone;
    zone.zone = 2;
    zone.zoneWays = 2;
    zone.stereoLHS = true;
    QVector<sLibraryMappedObject> const xover = nLibraryMapping::Map(LIBRARY_ENTRY_XOVER_2WAY, zone);
    QStringList const way1 = {"Parametric EQ, XOver Zone 03 Way 01 - 02", "Mix Delay, XOver Zone 03 Way 01 - 02",
                              "GEQ, XOver Zone 03 Way 01 - 02", "GEQ-PEQ, XOver Zone 03 Way 01 - 02",
                              "Limiter, XOver Zone 03 Way 01 - 02"};
    QStringList way2 = way1;
    way2.replaceInStrings("Way 01", "Way 02");
    EXPECT_EQ(Names(xover), QStringList{"XOver Levels 03"} + way1 + way2);
    QStringList partner = QStringList{"XOver Levels 03"} + way1 + way2;
    partner.replaceInStrings("03", "04");
    EXPECT_EQ(Names(xover, true), partner);
    // The n-th way's objects are the n-th of their type in the file.
    EXPECT_EQ(xover[0].occurrence, 0);
    EXPECT_EQ(xover[6].occurrence, 1);
    zone.zoneWays = 3;
    EXPECT_EQ(nLibraryMapping::Map(LIBRARY_ENTRY_XOVER_3WAY, zone).size(), 16);

    // A zone's PEQ entry takes whichever EQ is open; on a way it is the GEQ-PEQ.
    zone.stereoLHS = false;
    EXPECT_EQ(Names(nLibraryMapping::Map(LIBRARY_ENTRY_PEQ, zone)), QStringList{"Parametric EQ, Zone 03"});
    zone.primaryPEQ = false;
    EXPECT_EQ(Names(nLibraryMapping::Map(LIBRARY_ENTRY_PEQ, zone)), QStringList{"GEQ-PEQ, Zone 03"});
    EXPECT_EQ(Names(nLibraryMapping::Map(LIBRARY_ENTRY_ZONE, zone)),
              (QStringList{"Mix Delay, Zone 03", "Compressor, Zone 03", "Parametric EQ, Zone 03", "GEQ, Zone 03",
                           "GEQ-PEQ, Zone 03", "Limiter, Zone 03", "Source Select Controller 03",
                           "Ambient Noise Compensator 03"}));
    zone.way = 1;
    zone.primaryPEQ = true;
    EXPECT_EQ(Names(nLibraryMapping::Map(LIBRARY_ENTRY_PEQ, zone)), QStringList{"GEQ-PEQ, XOver Zone 03 Way 02 - 03"});
    EXPECT_EQ(Names(nLibraryMapping::Map(LIBRARY_ENTRY_LIMITER, zone)), QStringList{"Limiter, XOver Zone 03 Way 02 - 03"});

    // An input's Comp entry is the input's compressor even when a zone is given too.
    sLibraryLocation both;
    both.input = 4;
    both.zone = 1;
    EXPECT_EQ(Names(nLibraryMapping::Map(LIBRARY_ENTRY_COMP, both)), QStringList{"Compressor Input Channel 05"});

    // Without the index a type needs, nothing is mapped.
    sLibraryLocation none;
    for (int type = 0; type < NUMBER_OF_LIBRARY_ENTRY_TYPES; ++type)
        EXPECT_TRUE(nLibraryMapping::Map(type, none).isEmpty()) << type;
    EXPECT_TRUE(nLibraryMapping::Map(LIBRARY_ENTRY_GATE, zone).isEmpty());
    EXPECT_TRUE(nLibraryMapping::Map(LIBRARY_ENTRY_ANC, input).isEmpty());
    EXPECT_TRUE(nLibraryMapping::Map(NUMBER_OF_LIBRARY_ENTRY_TYPES, input).isEmpty());
}

} // namespace

} // namespace test_library_file
