// The preset library manager on an offline unit in this process: a stored entry holds the
// unit objects' own status records and a recall puts them back on the unit (on both halves of
// a stereo pair); a store that cannot write, maps nothing or hears nothing ends with a
// message; a store that drops another is not fed the dropped one's answers.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"
#include "RecordingNetObject.h"

#include "SystemManager/Library/LibraryManager.h"
#include "UnitFirmware/Core/Processing/ParametricEq.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace test_library_manager {

namespace
{
using namespace nLibraryEntryType;

class cLibraryUnitTest : public cInputStripUnitFixture
{
protected:
    void ReleaseTestObjects() override
    {
        mReader.reset();
        mSilent.reset();
        cInputStripUnitFixture::ReleaseTestObjects();
    }

    cLibraryManager& Library() { return *SM().libraryManager(); }

    // The unit object's whole status record, as it answers M_ALL_GET_CURRENT_STORE.
    QByteArray Status(char const* object)
    {
        UWORD handle = 0;
        {
            cSyscallMessagesPollLocker lock;
            if (!mReader)
                mReader = std::make_unique<cRecordingNetObject>("Test Status Reader", 1);
            mReader->ClearReceived();
            handle = gRegistryRouter->FindHandle(object);
            if (handle == 0 || handle == 0xFFFF)
                return QByteArray("no such object");
            mReader->Send(0, handle, M_ALL_GET_CURRENT_STORE);
        }
        if (!WaitFor([this] { return !mReader->ReceivedWithMethod(M_REPLY_OK).isEmpty(); }, 10000))
            return QByteArray("no answer");
        return mReader->ReceivedWithMethod(M_REPLY_OK).first().data;
    }

    bool WaitIdle() { return WaitFor([this] { return !Library().busy(); }, 20000); }

    static std::vector<sLibraryEntryObject> Read(int type, QString const& name)
    {
        std::vector<sLibraryEntryObject> objects;
        QString const error = nLibraryFile::Load(cLibraryManager::EntryPath(true, type, name), objects);
        EXPECT_EQ(error, QString()) << name.toStdString();
        return objects;
    }

    QStringList ListedNames(int type)
    {
        QStringList names;
        for (QObject* entry : Library().EntriesOfType(type))
            names << static_cast<cLibraryEntry*>(entry)->name();
        return names;
    }

    // Changes the input's gate threshold, compressor threshold and one PEQ band.
    bool ChangeInput(int oneBased)
    {
        QByteArray const n = QByteArray::number(oneBased).rightJustified(2, '0');
        cParametricEQ::sBand band;
        band.gain = -7 * 256;
        band.frequency = 31000;
        band.q = 800;
        band.type = nPEQ::PEQ_BELL_CONSTANT_Q;
        return SendToUnit(("Gate Input Channel " + n + " - Intermediate").constData(), 0x1001, Word(12345)) &&
               SendToUnit(("Compressor Input Channel " + n + " - Intermediate").constData(), 0x1000, Word(23456)) &&
               SendToUnit(("Parametric EQ, Input Channel " + n).constData(), 0x1000, cParametricEQ::BandSetRecord(2, band));
    }

    std::unique_ptr<cRecordingNetObject> mReader;
    std::unique_ptr<cRecordingNetObject> mSilent;
};

char const* const INPUT_1_BLOCKS[] = {"Gate Input Channel 01", "Compressor Input Channel 01",
                                      "Parametric EQ, Input Channel 01"};

TEST_F(cLibraryUnitTest, AStoredInputComesBackOnTheUnitsGateCompressorAndPEQ)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    QMap<QByteArray, QByteArray> stored;
    for (char const* object : INPUT_1_BLOCKS)
        stored[object] = Status(object);

    Library().storeLibraryEntry(0, -1, -1, true, LIBRARY_ENTRY_INPUT, QStringLiteral("Lead Vocal"));
    EXPECT_TRUE(Library().busy());
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(WaitFor([this] { return ListedNames(LIBRARY_ENTRY_INPUT).contains("Lead Vocal"); }));

    // The file holds the five objects in order, each with the unit's own record.
    std::vector<sLibraryEntryObject> const file = Read(LIBRARY_ENTRY_INPUT, "Lead Vocal");
    ASSERT_EQ(file.size(), 5u);
    quint32 const order[] = {LIBRARY_OBJECT_DELAY, LIBRARY_OBJECT_GATE, LIBRARY_OBJECT_GATE_SCF,
                             LIBRARY_OBJECT_COMPRESSOR, LIBRARY_OBJECT_PEQ};
    for (std::size_t i = 0; i < file.size(); ++i) {
        EXPECT_EQ(file[i].objectType, order[i]);
        EXPECT_FALSE(file[i].payload.isEmpty()) << i;
    }
    EXPECT_EQ(file[1].payload, stored["Gate Input Channel 01"]);
    EXPECT_EQ(file[3].payload, stored["Compressor Input Channel 01"]);
    EXPECT_EQ(file[4].payload, stored["Parametric EQ, Input Channel 01"]);

    ASSERT_TRUE(ChangeInput(1));
    for (char const* object : INPUT_1_BLOCKS)
        EXPECT_TRUE(WaitFor([&] { return Status(object) != stored[object]; })) << object;

    EXPECT_EQ(Library().recallLibraryEntry(0, -1, -1, true, LIBRARY_ENTRY_INPUT, "Lead Vocal", true), QString());
    ASSERT_TRUE(WaitIdle());
    for (char const* object : INPUT_1_BLOCKS)
        EXPECT_TRUE(WaitFor([&] { return Status(object) == stored[object]; })) << object;

    // What cannot be recalled says why and sends nothing.
    EXPECT_EQ(Library().recallLibraryEntry(0, -1, -1, true, LIBRARY_ENTRY_INPUT, "Missing", true),
              QStringLiteral("Unable to locate file"));
    EXPECT_EQ(Library().recallLibraryEntry(0, -1, -1, true, LIBRARY_ENTRY_INPUT, "Lead Vocal", false),
              QStringLiteral("Unable to locate file"));
    QFile damaged(cLibraryManager::EntryPath(true, LIBRARY_ENTRY_INPUT, "Damaged"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray::fromHex("00010501"));
    damaged.close();
    EXPECT_EQ(Library().recallLibraryEntry(0, -1, -1, true, LIBRARY_ENTRY_INPUT, "Damaged", true),
              QStringLiteral("Error while reading library file"));
    EXPECT_FALSE(Library().busy());
}

// A Gate entry recalled onto the left half of a stereo pair reaches both halves' gates.
TEST_F(cLibraryUnitTest, ARecallOntoAStereoLeftSetsBothHalves)
{
    mUnitStereoPairs = {0};
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE, [this] { SM().InputStereoChanged(0, true); }));
    ASSERT_TRUE(WaitFor([this] { return Strip(0)->isStereoLHS(); }));
    ASSERT_TRUE(ChangeInput(3));
    ASSERT_TRUE(WaitFor([this] { return Status("Gate Input Channel 03") != Status("Gate Input Channel 01"); }));
    QByteArray const gate = Status("Gate Input Channel 03");

    Library().storeLibraryEntry(2, -1, -1, true, LIBRARY_ENTRY_GATE, QStringLiteral("Choir"));
    ASSERT_TRUE(WaitIdle());
    std::vector<sLibraryEntryObject> const file = Read(LIBRARY_ENTRY_GATE, "Choir");
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0].payload, gate);

    EXPECT_EQ(Library().recallLibraryEntry(0, -1, -1, true, LIBRARY_ENTRY_GATE, "Choir", true), QString());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(WaitFor([&] { return Status("Gate Input Channel 01") == gate; }));
    EXPECT_TRUE(WaitFor([&] { return Status("Gate Input Channel 02") == gate; }));
}

TEST_F(cLibraryUnitTest, StoresThatCannotCompleteEndWithAMessageAndKeepNoFile)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cLogCapture log;
    QSignalSpy dialogs(&SM(), &cSystemManager::showMainDialogSignal);
    auto lastDialog = [&dialogs] { return dialogs.isEmpty() ? QString() : dialogs.last().at(0).toString(); };

    // The type's folder cannot be made: a file stands in its place.
    QDir().mkpath(cLibraryManager::UserRoot());
    QFile blocker(cLibraryManager::UserRoot() + "Gate");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Library().storeLibraryEntry(0, -1, -1, true, LIBRARY_ENTRY_GATE, QStringLiteral("Unwritable"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(WaitFor([&] { return !dialogs.isEmpty(); }));
    EXPECT_EQ(lastDialog(), QStringLiteral("Library store failed\nUnable to write library entry 'Unwritable'"));
    EXPECT_TRUE(log.HasError(QStringLiteral("Library store of 'Unwritable' failed")));

    // Nothing to store for a zone entry without a zone: over at once.
    dialogs.clear();
    Library().storeLibraryEntry(-1, -1, -1, true, LIBRARY_ENTRY_GEQ, QStringLiteral("Nowhere"));
    EXPECT_FALSE(Library().busy());
    EXPECT_EQ(lastDialog(), QStringLiteral("Library store failed\nNothing to store for this channel"));
    EXPECT_FALSE(QFile::exists(cLibraryManager::EntryPath(true, LIBRARY_ENTRY_GEQ, "Nowhere")));

    // A name that would leave the folder is refused.
    dialogs.clear();
    Library().storeLibraryEntry(0, -1, -1, true, LIBRARY_ENTRY_COMP, QStringLiteral("../../escape"));
    EXPECT_FALSE(Library().busy());
    EXPECT_EQ(lastDialog(), QStringLiteral("Library store failed\nInvalid file name"));

    // No object of the unit found: nothing is written, an entry of that name is kept.
    std::vector<sLibraryEntryObject> const kept{{LIBRARY_OBJECT_ANC, QByteArray("kept")}};
    QString error;
    ASSERT_TRUE(nLibraryFile::Save(cLibraryManager::EntryPath(true, LIBRARY_ENTRY_ANC, "Far"), LIBRARY_ENTRY_ANC, kept, error));
    dialogs.clear();
    Library().storeLibraryEntry(-1, 200, -1, true, LIBRARY_ENTRY_ANC, QStringLiteral("Far"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(WaitFor([&] { return !dialogs.isEmpty(); }));
    EXPECT_EQ(lastDialog(), QStringLiteral("Library store failed\nThe unit gave no settings to store"));
    ASSERT_EQ(Read(LIBRARY_ENTRY_ANC, "Far").size(), 1u);
    EXPECT_EQ(Read(LIBRARY_ENTRY_ANC, "Far")[0].payload, QByteArray("kept"));

    // An object that never answers: the store gives up, says so, and writes nothing.
    {
        cSyscallMessagesPollLocker lock;
        mSilent = std::make_unique<cRecordingNetObject>("Source Select Controller 60", 1);
    }
    Library().SetStepTimeout(300);
    dialogs.clear();
    Library().storeLibraryEntry(-1, 59, -1, true, LIBRARY_ENTRY_SOURCE_SELECT, QStringLiteral("Silent"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(lastDialog(), QStringLiteral("Library store failed\nThe unit did not answer"));
    EXPECT_TRUE(log.HasError(QStringLiteral("did not answer")));
    EXPECT_FALSE(QFile::exists(cLibraryManager::EntryPath(true, LIBRARY_ENTRY_SOURCE_SELECT, "Silent")));
    EXPECT_FALSE(mSilent->ReceivedWithMethod(M_ALL_GET_CURRENT_STORE).isEmpty());

    // Its late answer is not taken into the next store of the same object.
    dialogs.clear();
    Library().storeLibraryEntry(-1, 59, -1, true, LIBRARY_ENTRY_SOURCE_SELECT, QStringLiteral("Late"));
    ASSERT_TRUE(WaitFor([this] { return mSilent->ReceivedWithMethod(M_ALL_GET_CURRENT_STORE).size() == 2; }));
    {
        cSyscallMessagesPollLocker lock;
        mSilent->Send(0, Library().GetHandle(), M_REPLY_OK, QByteArray("stale"));
    }
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(QFile::exists(cLibraryManager::EntryPath(true, LIBRARY_ENTRY_SOURCE_SELECT, "Late")));
    EXPECT_EQ(lastDialog(), QStringLiteral("Library store failed\nThe unit did not answer"));
}

// A store drops whatever runs; the lookup the dropped store had under way is answered late and
// must not be taken for the new store's.
TEST_F(cLibraryUnitTest, ANewStoreTakesNothingFromTheOneItDropped)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    QByteArray const compressor = Status("Compressor Input Channel 02");

    {
        // Nothing is delivered between the two: the first store's lookup is still unanswered.
        cSyscallMessagesPollLocker lock;
        Library().storeLibraryEntry(0, -1, -1, true, LIBRARY_ENTRY_GATE, QStringLiteral("Dropped"));
        Library().storeLibraryEntry(1, -1, -1, true, LIBRARY_ENTRY_COMP, QStringLiteral("Kept"));
        // A recall meanwhile is refused.
        EXPECT_EQ(Library().recallLibraryEntry(1, -1, -1, true, LIBRARY_ENTRY_COMP, "Kept", true),
                  QStringLiteral("Library action request while one is still ongoing - ignored"));
    }
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(WaitFor([this] { return ListedNames(LIBRARY_ENTRY_COMP).contains("Kept"); }));
    std::vector<sLibraryEntryObject> const kept = Read(LIBRARY_ENTRY_COMP, "Kept");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].objectType, quint32(LIBRARY_OBJECT_COMPRESSOR));
    EXPECT_EQ(kept[0].payload, compressor);
    EXPECT_FALSE(QFile::exists(cLibraryManager::EntryPath(true, LIBRARY_ENTRY_GATE, "Dropped")));

    // The manager goes on working: overwriting gives the same record.
    Library().storeLibraryEntry(1, -1, -1, true, LIBRARY_ENTRY_COMP, QStringLiteral("Kept"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Read(LIBRARY_ENTRY_COMP, "Kept")[0].payload, compressor);
}

} // namespace

} // namespace test_library_manager
