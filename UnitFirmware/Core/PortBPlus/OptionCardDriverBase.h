#pragma once
// What every option-card driver in the I/O port slot answers to the slot manager.

#include "TWNet/Core/TWNetTypes.h"

class cNetObject;
class cNonVolatileStorageManager;
class cSPIMasterBase;

class cOptionCardDriverBase
{
public:
    cOptionCardDriverBase(cSPIMasterBase* spi, ULONG cardDataSelect) : mSPI(spi), mCardDataSelect(cardDataSelect) {}
    virtual ~cOptionCardDriverBase() = default;
    cOptionCardDriverBase(cOptionCardDriverBase const&) = delete;
    cOptionCardDriverBase& operator=(cOptionCardDriverBase const&) = delete;

    virtual void SetupCard() {}
    virtual void DoMoreSetup() {}
    virtual void CreateNetObjects(cNonVolatileStorageManager& storage) { (void)storage; }
    virtual ULONG Reserved1() const { return 0; }
    virtual cNetObject* GetNetObject() const { return nullptr; }
    virtual void SetRecallFilter(bool protect) { (void)protect; }
    virtual void TickEvent() {}
    virtual ULONG Reserved2() const { return 0; }

    ULONG GetHardwareFailure() const { return mHardwareFailure; }
    cSPIMasterBase* GetSPIMaster() const { return mSPI; }
    ULONG GetCardDataSelect() const { return mCardDataSelect; }

protected:
    cSPIMasterBase* mSPI;
    ULONG mCardDataSelect;
    ULONG mHardwareFailure = 0;
};
