#pragma once
// The application side's view of one expander link ("Unit Tavlex Status Manager"): its
// parameters 4096-4105 follow the ten device-slot records (4117-4126) of the link's status
// object, linked with sync, and each record is decoded into the slot's state for the
// expander status pages. The device table questions the pages ask are answered here too.
#include "Common/ChannelMapperDiscovery.h"
#include "UnitFirmware/Core/Expanders/KelvastorDevice.h"
#include "UnitFirmware/Core/ProcessingObject.h"

#include "TWNet/Core/TWNetTypes.h"

#include <cstdint>

// One slot as the link's status object reports it.
struct sTavlexDeviceStatus
{
    UBYTE mSlot = 0;
    uint64_t mMACAddress = 0;
    bool mPresent = false;
    UBYTE mDeviceTypeCode = 255;
    UBYTE mDeviceID = 0;
    UBYTE mLink = 0;
    UBYTE mPosition = 255;
    UBYTE mUpdateState = 0;
    bool mLocked = false;
    bool mPSU1Good = false;
    bool mPSU2Good = false;
    bool mLinkFlag[4] = {};
    UBYTE mCardKind[4] = {};
    bool mThru = false;
    bool mStatusFlag4 = false;
    UBYTE mStartInputPort = 0;
    UBYTE mStartOutputPort = 0;
    eKelvastorProductType mProductType = KELVASTOR_NONE;
};

// Told before and after a slot's presence, cards or me-active flag change.
class cTavlexStatusManagerParent
{
public:
    virtual ~cTavlexStatusManagerParent() = default;
    virtual void TavlexDeviceStatusAboutToChange(int /*location*/, sTavlexDeviceStatus const& /*device*/) {}
    virtual void TavlexDeviceStatusChanged(int /*location*/, sTavlexDeviceStatus const& /*device*/) {}
};

class cTavlexStatusManager : public cProcessingObject
{
public:
    enum eTavlexLocation : int { MIROBUS_PORT = 0, IO_PORT_1 = 1, IO_PORT_2 = 2 };
    enum eTavlexDevice : int { DEVICE_NONE = 10 };
    static constexpr UWORD FIRST_DEVICE_STATUS_PARAMETER = 4117;
    static constexpr UBYTE SLOTS = 10;
    static constexpr int DEVICE_RECORD_LENGTH = 31;

    cTavlexStatusManager(cTavlexStatusManagerParent* parent, int location, char const* name, UWORD parameterCount);
    ~cTavlexStatusManager() override;

    // Links parameter 4117 + d of the named object to this manager's 4096 + d (d 0-9), with sync.
    void CreateAssignments(char const* unitObject);

    // The 31-byte record of a slot; false (nothing decoded) when it is short or names a slot
    // past the last.
    static bool DecodeDeviceStatus(cRecordReader& reader, sTavlexDeviceStatus& out);

    // The last record each slot reported; Known says whether one came yet.
    sTavlexDeviceStatus const& GetDeviceStatus(UBYTE slot) const;
    bool IsDeviceStatusKnown(UBYTE slot) const { return slot < SLOTS && mKnown[slot]; }

    // The device table as the status pages read it (the link code uses cKelvastorDeviceTable).
    static sKelvastorDevice const* GetKelvastorDevice(eKelvastorProductType type);
    static bool HasLocalIO(eKelvastorProductType type);
    static UBYTE GetNumberOfCards(eKelvastorProductType type);
    static UBYTE GetNumberOfInputsPerCard(eKelvastorProductType type);

    static bool IsTavlexDevice(eKelvastorProductType type);
    static bool IsPrellixDevice(eKelvastorProductType type);
    // The card groups, by the code a device reports for a card slot.
    static bool IsAnalogueInputCard(UBYTE card);
    static bool IsDigitalInputCard(UBYTE card);
    static bool IsDigitalOutputCard(UBYTE card);
    static bool CardHasDigitalAssistance(UBYTE card);

    // Slot numbers: a device past the last logs and gives slot 0 (DEVICE_NONE for an id).
    static UBYTE GetTavlexDeviceIDFromDevice(eTavlexDevice device);
    static eTavlexDevice GetTavlexDeviceFromDeviceID(UBYTE id);
    // Type 7 sources come from I/O port 1, type 8 from the Mirobus port; others from neither.
    static bool IsAudioSourcedFromTavlexLocation(int location, sAudioSource const& source);

    // Questions on the records. The first present slot whose ports hold the port answers.
    bool GetIsYKPresent() const;
    bool AreAnyPrellixDevicesPresent() const;
    bool AreAnyTavlexDevicesPresent() const;
    bool IsDualMasterDevicePresent() const;
    sTavlexDeviceStatus const* GetDeviceStatusForInputPortNumber(UBYTE port) const;
    sTavlexDeviceStatus const* GetDeviceStatusForOutputPortNumber(UBYTE port) const;
    bool IsDeviceConnected(sAudioSource const& source) const;
    bool IsInputConnected(UBYTE port) const;
    bool IsAnalogueInputCardForChannel(UBYTE port) const;
    bool IsDigitalInputCardForChannel(UBYTE port) const;
    bool IsOutputConnected(UBYTE port) const;
    bool IsDigitalOutput(int port) const;
    bool IsAnalogueInputCard(sAudioSource const& source) const;
    bool IsDigitalInputCard(sAudioSource const& source) const;
    eKelvastorProductType GetKelvastorProductType(eTavlexDevice device) const;
    eKelvastorProductType GetKelvastorProductType(UBYTE slot) const;

    int GetLocation() const { return mLocation; }
    cTavlexStatusManagerParent* GetParent() const { return mParent; }

protected:
    // One per field, called on the message-poll thread when a record changes it.
    virtual void InformPresentChanged(UBYTE /*slot*/) {}
    virtual void InformBoardIdChanged(UBYTE /*slot*/) {}
    virtual void InformUpdateStateChanged(UBYTE /*slot*/) {}
    virtual void InformLockedChanged(UBYTE /*slot*/) {}
    virtual void InformPSU1GoodChanged(UBYTE /*slot*/) {}
    virtual void InformPSU2GoodChanged(UBYTE /*slot*/) {}
    virtual void InformLinkAChanged(UBYTE /*slot*/) {}
    virtual void InformLinkBChanged(UBYTE /*slot*/) {}
    virtual void InformIOCardsChanged(UBYTE /*slot*/) {}
    virtual void InformThruModeChanged(UBYTE /*slot*/) {}
    virtual void InformMeActiveChanged(UBYTE /*slot*/) {}
    // After the parent heard of a change to presence, cards or me-active.
    virtual void InformStatusChanged(UBYTE /*slot*/) {}

    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool HasStatusRecord() const override { return false; }
    void OtherMessage(cTWNetMessage& message) override;

private:
    cTavlexStatusManagerParent* mParent;
    int mLocation;
    sTavlexDeviceStatus mDevices[SLOTS];
    UBYTE mRecords[SLOTS][DEVICE_RECORD_LENGTH] = {};
    bool mKnown[SLOTS] = {};

    void StoreDeviceStatus(UBYTE slot, sTavlexDeviceStatus const& status);
    // The card under a port of a device, or -1 when the device's row has no cards there.
    static int CardIndex(sTavlexDeviceStatus const& device, UBYTE port, bool input);
    sTavlexDeviceStatus const* FindDeviceForPort(UBYTE port, bool input) const;
};
