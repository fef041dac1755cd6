#pragma once
// The record of one device slot on an expander link: what the device manager learnt of the
// device when it was discovered and from its status reports. The drivers and the link status
// object are handed copies of it.

#include "UnitFirmware/Core/Expanders/KelvastorDevice.h"

#include "TWNet/Core/TWNetTypes.h"

#include <cstdint>

struct sDiscoveredVezirDevice
{
    enum eState : ULONG { EMPTY = 0, DISCOVERED = 1, PRESENT = 2 };
    enum eUpdateState : ULONG {
        UPDATE_NONE = 0,
        UPDATE_REQUIRED = 1,
        UPDATE_UPDATING = 2,
        UPDATE_COMPLETE = 3,
        UPDATE_FAILED = 4,
    };
    static constexpr UBYTE NO_POSITION = 0xFF;

    uint64_t mMACAddress = 0;   // first received address byte least significant
    sKelvastorDevice const* mDevice = nullptr;
    ULONG mState = EMPTY;
    UBYTE mDeviceID = 0;
    UBYTE mLink = 0;
    UBYTE mPosition = NO_POSITION;
    ULONG mSilenceCounter = 0;   // ms since the device last spoke, in 1,000 ms steps
    ULONG mUpdateState = UPDATE_NONE;
    bool mStatusFlag[4] = {};    // locked, PSU 1 good, PSU 2 good, further device flag
    bool mLinkFlag[4] = {};      // link A, link B, ...
    UBYTE mCardKind[4] = {};
    bool mHubPortLink[4] = {};
    bool mUpdateRequested = false;
    bool mThru = false;
    bool mFirmwareDiffers = false;
    bool mOldProtocol = false;
    bool mUpdateTimeOutSeen = false;
    UBYTE mStartInputPort = 0;
    UBYTE mStartOutputPort = 0;
    UBYTE mFirstPrellixCard = 0;
    UBYTE mStatusByte = 0;

    bool IsOccupied() const { return mState != EMPTY; }
    uint32_t ProductType() const { return mDevice ? uint32_t(mDevice->mProductType) : uint32_t(KELVASTOR_NONE); }
};
