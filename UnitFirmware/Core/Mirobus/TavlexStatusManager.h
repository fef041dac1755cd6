#pragma once
// The application side's view of one expander link ("Unit Tavlex Status Manager"): its
// parameters 4096-4105 follow the ten device-slot records (4117-4126) of the link's status
// object, linked with sync, and each record is decoded into the slot's state for the
// expander status pages. The device table questions the pages ask are answered here too.
#include "UnitFirmware/Core/Expanders/KelvastorDevice.h"
#include "UnitFirmware/Core/ProcessingObject.h"

#include "TWNet/Core/TWNetTypes.h"

#include <cstdint>

class cTavlexStatusManagerParent;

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

class cTavlexStatusManager : public cProcessingObject
{
public:
    enum eTavlexLocation : int { MIROBUS_PORT = 0, IO_PORT_1 = 1, IO_PORT_2 = 2 };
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

    int GetLocation() const { return mLocation; }
    cTavlexStatusManagerParent* GetParent() const { return mParent; }

protected:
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
};
