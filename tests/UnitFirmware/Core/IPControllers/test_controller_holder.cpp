// The controller holder on its own: its 104 managers on every unit type, the 1,769-byte status
// record (read back, applied to the slots a unit type uses, refused whole when it is short or
// of another version), target host names bounded to their 16 characters and kept in the store
// across a restart, and the inhibit flag and slot statuses as a status page sees them.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "NamesAndMessages/Unit/IPControllerMessages.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerBase.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"
#include "TWNet/Core/RegistryRouter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace test_controller_holder {

namespace {

using namespace nIPControllerMessages;

class ControllerHolderTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        OpenStore();
        cSyscallMessagesPollLocker lock;
        mPage = std::make_unique<cRecordingNetObject>("Test Controller Page", HOLDER_PARAMETERS);
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mPage.reset();
            mHolder.reset();
        }
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    void OpenStore() { mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("store"), 0x200000, false, true); }
    void Build(nZRXUnitType::eZRXUnitType type)
    {
        cSyscallMessagesPollLocker lock;
        mHolder = std::make_unique<cIPCtlrManagerHolderBase>(HOLDER_OBJECT_NAME, *mStore, mConfiguration, type);
    }
    // Restarts the unit: the holder goes, the store is opened again and the holder rebuilt.
    void Restart(nZRXUnitType::eZRXUnitType type)
    {
        {
            cSyscallMessagesPollLocker lock;
            mHolder.reset();
        }
        mStore.reset();
        OpenStore();
        Build(type);
    }
    void Send(UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            mPage->Send(LOCAL_CONNECTION_ID, mHolder->GetHandle(), method, data);
        }
        Pump();
    }
    void Link(UWORD method, bool sync)
    {
        {
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(HOLDER_OBJECT_NAME, method, mPage->GetName(), method, sync), false);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    QByteArray StatusRecord()
    {
        mPage->ClearReceived();
        Send(M_ALL_GET_CURRENT_STORE, QByteArray());
        auto const replies = mPage->ReceivedWithMethod(M_REPLY_OK);
        return replies.isEmpty() ? QByteArray() : replies.last().data;
    }
    // A record whose every field holds the slot's kind and number ("RP1 07").
    static QByteArray NamedRecord()
    {
        QByteArray record(HOLDER_STATUS_LENGTH, '\0');
        record[0] = 1;
        int offset = 1;
        for (auto const& kind : {std::make_pair("RP1", 64), std::make_pair("RP6", 16), std::make_pair("RP8", 16),
                                 std::make_pair("GPIO", 8)})
            for (int slot = 0; slot < kind.second; ++slot, offset += HOLDER_TARGET_FIELD) {
                QByteArray const name = QByteArray(kind.first) + " " + QByteArray::number(slot);
                record.replace(offset, name.size(), name);
            }
        return record;
    }

    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cMixerConfiguration mConfiguration{16, 16};
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cIPCtlrManagerHolderBase> mHolder;
};

TEST_F(ControllerHolderTest, EveryUnitTypeHasAllManagersInhibited)
{
    struct sKind {
        ULONG type;
        char const* first;
        char const* last;
        UWORD parameters;
    };
    sKind const kinds[] = {{RP6_MANAGER, "RP6 Manager 01", "RP6 Manager 16", 507},
                           {RP8_MANAGER, "RP8 Manager 01", "RP8 Manager 16", 539},
                           {RP1_MANAGER, "RP1 Manager 01", "RP1 Manager 64", 17},
                           {RPGPIO_MANAGER, "RPGPIO Manager 01", "RPGPIO Manager 08", 42}};
    for (auto unitType : {nZRXUnitType::ZRX_16_DUNMOLE, nZRXUnitType::ZRX_64_BRINDLET}) {
        SCOPED_TRACE(int(unitType));
        Build(unitType);
        EXPECT_EQ(mHolder->GetNumberOfParameters(), HOLDER_PARAMETERS);
        EXPECT_TRUE(mHolder->IsInhibited());
        for (auto const& kind : kinds) {
            int const count = cIPCtlrManagerHolderBase::NumberOfSlots(kind.type);
            EXPECT_STREQ(mHolder->GetManager(kind.type, 0)->GetName(), kind.first);
            EXPECT_STREQ(mHolder->GetManager(kind.type, count - 1)->GetName(), kind.last);
            EXPECT_EQ(mHolder->GetManager(kind.type, 0)->GetNumberOfParameters(), kind.parameters);
            EXPECT_EQ(mHolder->GetManager(kind.type, count), nullptr);
            for (int slot = 0; slot < count; ++slot) {
                EXPECT_TRUE(mHolder->GetManager(kind.type, slot)->IsConnectionInhibited());
                EXPECT_EQ(mHolder->GetManager(kind.type, slot)->GetSlotNumber(), slot);
            }
        }
        EXPECT_NE(gRegistryRouter->FindHandle("IP Controller Scene Header Getter"), 0);
        {
            cSyscallMessagesPollLocker lock;
            mHolder.reset();
        }
    }
}

TEST_F(ControllerHolderTest, TheStatusRecordSetsTheSlotsOfTheUnitTypeAndSurvivesARestart)
{
    Build(nZRXUnitType::ZRX_16_DUNMOLE);
    Link(UWORD(HOLDER_TARGET_BASE[RP6_MANAGER] + 2), false);
    Link(UWORD(HOLDER_TARGET_BASE[RP1_MANAGER] + 0), false);
    Link(UWORD(HOLDER_TARGET_BASE[RP1_MANAGER] + 8), false);

    QByteArray const empty = StatusRecord();
    ASSERT_EQ(empty.size(), HOLDER_STATUS_LENGTH);
    EXPECT_EQ(empty, QByteArray(1, 1) + QByteArray(HOLDER_STATUS_LENGTH - 1, '\0'));

    // On a 16-channel unit only RP6 0-1, RP8 0-1, RP1 0-7 and all eight GPIO boxes take it.
    mPage->ClearReceived();
    Send(M_ALL_SET_CURRENT_STORE, NamedRecord());
    auto target = [&](ULONG type, int slot) { return QByteArray(mHolder->GetManager(type, slot)->GetTargetHostName()); };
    EXPECT_EQ(target(RP1_MANAGER, 0), "RP1 0");
    EXPECT_EQ(target(RP1_MANAGER, 7), "RP1 7");
    EXPECT_EQ(target(RP1_MANAGER, 8), "");
    EXPECT_EQ(target(RP6_MANAGER, 1), "RP6 1");
    EXPECT_EQ(target(RP6_MANAGER, 2), "");
    EXPECT_EQ(target(RP8_MANAGER, 1), "RP8 1");
    EXPECT_EQ(target(RPGPIO_MANAGER, 7), "GPIO 7");
    EXPECT_EQ(mPage->ReceivedWithMethod(HOLDER_TARGET_BASE[RP1_MANAGER]).size(), 1);
    EXPECT_EQ(mPage->ReceivedWithMethod(HOLDER_TARGET_BASE[RP1_MANAGER] + 8).size(), 0);
    EXPECT_EQ(mPage->ReceivedWithMethod(HOLDER_TARGET_BASE[RP6_MANAGER] + 2).size(), 0);

    // Read back: the same bytes in the slots used, empty fields elsewhere.
    QByteArray const record = StatusRecord();
    ASSERT_EQ(record.size(), HOLDER_STATUS_LENGTH);
    EXPECT_EQ(record.mid(1 + 7 * HOLDER_TARGET_FIELD, HOLDER_TARGET_FIELD), QByteArray("RP1 7").leftJustified(17, '\0'));
    EXPECT_EQ(record.mid(1 + 8 * HOLDER_TARGET_FIELD, HOLDER_TARGET_FIELD), QByteArray(17, '\0'));
    EXPECT_EQ(record.mid(1633 + 7 * HOLDER_TARGET_FIELD, HOLDER_TARGET_FIELD), QByteArray("GPIO 7").leftJustified(17, '\0'));

    // A field without its NUL is read to 16 characters; the stored targets come back after a
    // restart, and the record still reads the same.
    QByteArray full = NamedRecord();
    full.replace(1, HOLDER_TARGET_FIELD, QByteArray(HOLDER_TARGET_FIELD, 'x'));
    Send(M_ALL_SET_CURRENT_STORE, full);
    EXPECT_EQ(target(RP1_MANAGER, 0), QByteArray(16, 'x'));
    QByteArray const before = StatusRecord();
    Restart(nZRXUnitType::ZRX_16_DUNMOLE);
    EXPECT_EQ(target(RP1_MANAGER, 0), QByteArray(16, 'x'));
    EXPECT_EQ(StatusRecord(), before);

    // Records that are not whole, or of another version, change nothing.
    QByteArray shortRecord = NamedRecord().left(HOLDER_STATUS_LENGTH - 1);
    shortRecord.replace(1, 5, "Other");
    struct sBad {
        QByteArray record;
        char const* logged;
    };
    for (auto const& bad : {sBad{shortRecord, "status record of 1768 bytes"}, sBad{QByteArray::fromHex("02"), "Mismatch version numbers"},
                            sBad{QByteArray(), "Mismatch version numbers"}}) {
        SCOPED_TRACE(bad.logged);
        mLog.Clear();
        Send(M_ALL_SET_CURRENT_STORE, bad.record);
        EXPECT_EQ(mLog.Errors().size(), 1) << mLog.Errors().join('\n').toStdString();
        EXPECT_TRUE(mLog.HasError(bad.logged));
        EXPECT_EQ(StatusRecord(), before);
    }

    // A scene recall leaves the targets alone.
    Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, NamedRecord());
    EXPECT_EQ(StatusRecord(), before);
}

TEST_F(ControllerHolderTest, TargetsInhibitAndSlotStatusAsAPageSeesThem)
{
    Build(nZRXUnitType::ZRX_32_TOVEMARK);
    UWORD const rp8Target = UWORD(HOLDER_TARGET_BASE[RP8_MANAGER] + 3);
    UWORD const gpioStatus = UWORD(HOLDER_STATUS_BASE[RPGPIO_MANAGER] + 7);
    mPage->ClearReceived();
    Link(HOLDER_INHIBIT, true);
    Link(gpioStatus, true);
    Link(rp8Target, true);
    EXPECT_EQ(mPage->ReceivedWithMethod(HOLDER_INHIBIT).value(0).data, QByteArray(1, 1));
    EXPECT_EQ(mPage->ReceivedWithMethod(gpioStatus).value(0).data, QByteArray(2, 0));
    EXPECT_EQ(mPage->ReceivedWithMethod(rp8Target).value(0).data, QByteArray(1, 0));

    // A target is cut to 16 characters and passed on; one equal in those changes nothing (no
    // reset) but is still passed on. An empty message is dropped with a log entry.
    cRecordingNetObject other("Test Other Page", HOLDER_PARAMETERS);
    {
        cSyscallMessagesPollLocker lock;
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(HOLDER_OBJECT_NAME, rp8Target, other.GetName(), rp8Target, false), false);
    }
    ASSERT_TRUE(PumpUntilLinked());
    Send(rp8Target, QByteArray("Conference Room 12 East"));
    cIPCtlrManagerBase* manager = mHolder->GetManager(RP8_MANAGER, 3);
    EXPECT_STREQ(manager->GetTargetHostName(), "Conference Room ");
    Send(rp8Target, QByteArray("Conference Room West", 21));
    EXPECT_STREQ(manager->GetTargetHostName(), "Conference Room ");
    EXPECT_EQ(other.ReceivedWithMethod(rp8Target).size(), 2);
    Send(rp8Target, QByteArray());
    EXPECT_TRUE(mLog.HasError("without text"));
    EXPECT_EQ(other.ReceivedWithMethod(rp8Target).size(), 2);

    // The inhibit flag is taken, given to every manager and not passed on.
    Send(HOLDER_INHIBIT, QByteArray(1, 0));
    EXPECT_FALSE(mHolder->IsInhibited());
    EXPECT_FALSE(manager->IsConnectionInhibited());
    EXPECT_FALSE(mHolder->GetManager(RPGPIO_MANAGER, 7)->IsConnectionInhibited());
    EXPECT_TRUE(other.ReceivedWithMethod(HOLDER_INHIBIT).isEmpty());

    // A slot's state change reaches the page; a manager type above 3 is refused.
    mPage->ClearReceived();
    {
        cSyscallMessagesPollLocker lock;
        mHolder->GetManager(RPGPIO_MANAGER, 7)->SetAndInformErrorState(true);
        mHolder->SendStatusUpdateForManager(4, 0);
        mHolder->UnitNameChanged(9, 0);
    }
    Pump();
    ASSERT_EQ(mPage->ReceivedWithMethod(gpioStatus).size(), 1);
    EXPECT_EQ(mPage->ReceivedWithMethod(gpioStatus)[0].data, QByteArray::fromHex("0001"));
    EXPECT_EQ(mLog.ErrorCount("Invalid manager type"), 2);
}

} // namespace

} // namespace test_controller_holder
