#pragma once
// The option-card slot (I/O port B). At start-up the manager powers the slot, reads which
// card is fitted and builds that card's driver (Dante, MADI, Waves3 or Mirobus), then passes
// the unit's hardware ticks, net-object creation and recall filter on to it. The card is
// found once: a card fitted later is seen at the next start.
//
// The slot answers over three SPI select lines: the backplane (slot position and power), the
// card id (also the card's program register) and the card's data.

#include "TWNet/Core/TWNetTypes.h"

class cEthernetSwitchSetup;
class cHWGPIODriverBase;
class cNonVolatileStorageManager;
class cOptionCardDiscoveryNetObject;
class cOptionCardDriverBase;
class cPortBSocketType;
class cSPIMasterBase;

class cPortBPlusManager
{
public:
    static constexpr UWORD SLOT_CLOCK_KHZ = 2000;
    static constexpr UWORD CARD_PROGRAM_REGISTER_CLOCK_KHZ = 3000;
    static constexpr UBYTE CARD_ID_MASK = 0x3F;
    static constexpr UBYTE SLOT_POSITION_MASK = 0x07;
    static constexpr UBYTE INITIAL_CONTROL_BYTE = 0x70;
    static constexpr int POWER_UP_WAIT_MS = 100;

    enum eCardId : UBYTE {
        NO_CARD = 0,
        CARD_UNSUPPORTED_32 = 32,
        CARD_WAVES3_33 = 33,
        CARD_UNSUPPORTED_34 = 34,
        CARD_WAVES3_35 = 35,
        CARD_DANTE_36 = 36,
        CARD_DANTE_37 = 37,
        CARD_DANTE_38 = 38,
        CARD_DANTE_39 = 39,
        CARD_MIROBUS = 40,
        CARD_MADI = 42,
    };

    cPortBPlusManager(cHWGPIODriverBase* gpio, cSPIMasterBase* spi, ULONG backplaneSelect, ULONG cardIdSelect,
                      ULONG cardDataSelect, cPortBSocketType* socketType, cEthernetSwitchSetup* ethernetSwitch);
    ~cPortBPlusManager();
    cPortBPlusManager(cPortBPlusManager const&) = delete;
    cPortBPlusManager& operator=(cPortBPlusManager const&) = delete;

    void CardFound(cPortBSocketType* socketType, cEthernetSwitchSetup* ethernetSwitch);

    void CreateNetObjects(cNonVolatileStorageManager& storage);
    void SetRecallFilter(bool protect);
    void TickEvent();
    ULONG GetHardwareFailure() const;

    // The single steps of the start-up sequence.
    void ReadBackPlane();
    void PowerCards();
    void EnableLVDS();
    void GetCardID();
    void EnableOE();

    // A slot is fitted when the backplane reports a position.
    bool IsCardPresent() const { return mSlotPosition != 0; }
    UBYTE GetSlotPosition() const { return mSlotPosition; }
    UBYTE GetBackplaneBits() const { return mBackplaneBits; }
    UBYTE GetCardId() const { return mCardId; }
    UBYTE GetControlByte() const { return mControlByte; }
    cOptionCardDriverBase* GetCardDriver() const { return mCardDriver; }
    cOptionCardDiscoveryNetObject* GetDiscoveryObject() const { return mDiscovery; }

private:
    // One transfer on a slot line; the received bytes replace the sent ones unless write-only.
    void Transfer(ULONG select, UBYTE* bytes, ULONG length, bool writeOnly, UWORD clockKHz = SLOT_CLOCK_KHZ);

    cHWGPIODriverBase* mGPIO;
    cSPIMasterBase* mSPI;
    ULONG mBackplaneSelect;
    ULONG mCardIdSelect;
    ULONG mCardDataSelect;
    UBYTE mBackplaneBits = 0;
    UBYTE mSlotPosition = 0;
    UBYTE mCardId = NO_CARD;
    UBYTE mControlByte = INITIAL_CONTROL_BYTE;
    cOptionCardDriverBase* mCardDriver = nullptr;
    cOptionCardDiscoveryNetObject* mDiscovery = nullptr;
};
