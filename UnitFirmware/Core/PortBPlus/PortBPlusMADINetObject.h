#pragma once
// "Port B MADI Mk2": the MADI card's stored settings and each link's status, for the
// application's MADI page.
//
// Parameters (l = 0 for link 1, 1 for link 2, one byte each):
//   0x1000 + l .. 0x1016 + l  status of link l, published when it changes (not settable):
//     channel count, signal, clock, stream lock, stream OK, symbol error, parity error,
//     parity inverted, parity stuck high, parity stuck low, valid inverted, active inverted;
//   0x1018 receive mode, 0x1019 sync source, 0x101A word-clock direction, 0x101B redundant;
//   0x101C + l ignore symbol errors, 0x101E + l ignore parity, 0x1020 + l ignore valid,
//   0x1022 + l ignore active.
// Status record (version 1, 13 bytes): version, receive mode, sync source, word-clock
// direction, redundant, then per link the four ignore flags.

#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;
class cPortBPlusMADIMk2Driver;

class cPortBPlusMADINetObject : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 36;
    static constexpr UWORD SENTINEL_BEGINNING = 4399;   // 0x112F
    static constexpr UWORD SENTINEL_END = 499;          // 0x01F3
    static constexpr UBYTE MADI_VERSION1 = 1;
    static constexpr int STATUS_LENGTH = 13;
    static constexpr int NUMBER_OF_LINKS = 2;
    static constexpr UWORD NUMBER_OF_STATUS_PARAMETERS = 24;

    enum eParameter : UWORD {
        CHANNEL_COUNT = 0x00,
        SIGNAL = 0x02,
        CLOCK = 0x04,
        STREAM_LOCK = 0x06,
        STREAM_OK = 0x08,
        SYMBOL_ERROR = 0x0A,
        PARITY_ERROR = 0x0C,
        PARITY_INVERTED = 0x0E,
        PARITY_STUCK_HIGH = 0x10,
        PARITY_STUCK_LOW = 0x12,
        VALID_INVERTED = 0x14,
        ACTIVE_INVERTED = 0x16,
        RX_MODE = 0x18,
        SYNC_SOURCE = 0x19,
        WORD_CLOCK_DIRECTION = 0x1A,
        REDUNDANT = 0x1B,
        IGNORE_SYMBOL_ERRORS = 0x1C,
        IGNORE_PARITY = 0x1E,
        IGNORE_VALID = 0x20,
        IGNORE_ACTIVE = 0x22,
    };

    cPortBPlusMADINetObject(char const* name, cPortBPlusMADIMk2Driver* driver, cNonVolatileStorageManager& storage);
    ~cPortBPlusMADINetObject() override;

    void ActionTick() override;

    void RxMode(ULONG mode);
    void SyncSourceLinkNumber(UBYTE source);
    void WordClockDirection(bool on);
    void Redundant(bool on);
    void IgnoreSymbolErrors(UBYTE link, bool on);
    void IgnoreParity(UBYTE link, bool on);
    void IgnoreValid(UBYTE link, bool on);
    void IgnoreActive(UBYTE link, bool on);

    void SendOutNewStatus(UBYTE link);
    // The status parameter values a link's status word gives, in parameter order for l = 0.
    static void StatusValues(UWORD word, UBYTE values[NUMBER_OF_STATUS_PARAMETERS / 2]);

    ULONG GetRxMode() const;
    UBYTE GetSyncSource() const { return *mSyncSource; }
    UBYTE GetLastValueSent(UWORD statusParameter) const
    {
        return statusParameter < NUMBER_OF_STATUS_PARAMETERS ? mLastSent[statusParameter] : 0;
    }
    cStoredCells const& GetCells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override { return false; }

private:
    void LoadDefaults();
    void ApplyAll();
    void ApplyIgnores(UBYTE link);
    void SendOutNewStatus(UWORD parameter, UBYTE value);
    // The setting behind parameter 0x1018 and above; null for others.
    UBYTE* SettingCell(UWORD parameter) const;

    cPortBPlusMADIMk2Driver* mDriver;
    cStoredCells mCells;
    UBYTE* mRxMode;
    UBYTE* mSyncSource;
    UBYTE* mWordClockDirection;
    UBYTE* mRedundant;
    UBYTE* mIgnoreSymbolErrors;
    UBYTE* mIgnoreParity;
    UBYTE* mIgnoreValid;
    UBYTE* mIgnoreActive;
    UWORD mLastStatusWord[NUMBER_OF_LINKS] = {};
    UBYTE mLastSent[NUMBER_OF_STATUS_PARAMETERS] = {};
};
