#pragma once
// The delay block of an input channel ("Delay, Input Channel %02d") or of a zone or
// crossover-way mix channel ("Mix Delay, %s"): the channel object cDelay with its delay in
// samples at 96 kHz and its bypass, the drivers that set one channel of the DSP's delay
// unit (input channels on delay channels 0-63, mix channels on 64 + n), and the page-side
// relay cDelayIntermediate for one delay or both delays of a stereo pair.
//
// A change of delay or bypass is made click-free on the action tick: the delay is muted
// (when change muting is on) for three ticks and the new delay reaches the delay unit on the
// fourth; with change muting off it reaches it on the second tick.
//
// Parameters: 0 (4096) delay word, 1 (4097) bypass, 2 (4098) change muting (not stored).
// Status record (version 1, 4 bytes): version, delay word, bypass.
#include "UnitFirmware/Core/ProcessingIntermediate.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/Processing/MutedChange.h"
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"
#include "TWNet/Core/TickWhileBusy.h"

class cDelayDriver;
class cFPGADelayUnitBase;
class cNonVolatileStorageManager;

class cDelay : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UWORD SENTINEL_BEGINNING = 42677;   // 0xA6B5
    static constexpr UWORD SENTINEL_END = 18087;         // 0x46A7
    static constexpr UBYTE DELAY_VERSION1 = 1;
    static constexpr int STATUS_LENGTH = 4;
    // The mute held around a change while change muting is on (-64 dB).
    static constexpr SWORD CHANGE_MUTE_GAIN = -16384;
    // Ticks of the change sequence before the new delay is written.
    static constexpr UBYTE CHANGE_FRAMES = 3;

    enum eParameter : UWORD { DELAY = 0, BYPASS = 1, CHANGE_MUTING = 2 };
    using eChangeState = cMutedChange::eState;
    static constexpr eChangeState IDLE = cMutedChange::IDLE;
    static constexpr eChangeState COUNTING = cMutedChange::COUNTING;
    static constexpr eChangeState APPLY = cMutedChange::APPLY;

    // forceDefaults: start from the defaults even over valid stored settings.
    cDelay(char const* name, cDelayDriver* driver, cNonVolatileStorageManager* storage, bool forceDefaults);
    ~cDelay() override;

    void ActionTick() override;

    // Bypass on and delay 0; each changed value starts the change sequence; 4097 and 4096
    // are always sent.
    void LoadDefaults();
    // Store a value and, when it changed, start the change sequence.
    void SetDelay(UWORD delay);
    void SetBypass(bool bypass);
    // The same, and then the value is always sent to the linked objects.
    void SetDelayAndInformOthers(UWORD delay);
    void SetBypassAndInformOthers(bool bypass);

    UWORD GetDelay() const;
    bool GetBypass() const { return *mBypass != 0; }
    bool GetChangeMuting() const { return mChangeMuting; }
    eChangeState GetChangeState() const { return mChange.State(); }
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;

private:
    void StartChange();

    cDelayDriver* mDriver;
    cStoredCells mCells;
    UBYTE* mDelay;
    UBYTE* mBypass;
    cMutedChange mChange{CHANGE_FRAMES};
    // Built with the delay marked changed, so that the stored delay reaches the delay unit
    // on the first ticks after start-up.
    bool mDelayChanged = true;
    bool mBypassChanged = false;
    bool mChangeMuting = false;
    // Ticked only while a change is on its way.
    cTickWhileBusy mTicks;
};

// The driver a delay object calls: mute around a change, and the delay itself.
class cDelayDriver : public cProcessingBlock
{
public:
    explicit cDelayDriver(UBYTE channel) : mChannel(channel) {}
    ~cDelayDriver() override;

    virtual void MuteDelay(SWORD gain) = 0;
    virtual void UnMuteDelay() = 0;
    virtual void SetDelay(UWORD delay) = 0;

    // The delay's defaults.
    void Reset() override;
    void SetRecallFilter(bool protect) override;

    UBYTE GetChannel() const { return mChannel; }
    cDelay* GetDelay() const { return mDelay; }

protected:
    // Called by the derived constructor, once the driver can take the object's calls.
    void CreateDelay(char const* name, cNonVolatileStorageManager* storage, bool forceDefaults);

private:
    UBYTE mChannel;
    cDelay* mDelay = nullptr;
};

// A delay on one channel of the DSP's delay unit, first + the driver's channel. The delay
// unit has no mute of its own: a change is not muted there.
class cDelayUnitDriver : public cDelayDriver
{
public:
    ~cDelayUnitDriver() override;

    void MuteDelay(SWORD gain) override;
    void UnMuteDelay() override;
    void SetDelay(UWORD delay) override;

protected:
    cDelayUnitDriver(char const* name, cNonVolatileStorageManager* storage, cFPGADelayUnitBase* delayUnit,
                     UBYTE channel, UWORD firstChannel, bool forceDefaults);

private:
    cFPGADelayUnitBase* mDelayUnit;
    UWORD mFirstChannel;
};

// An input channel's delay: delay channel = input channel. Its stored settings are never
// forced to the defaults.
class cInputDelayDriver : public cDelayUnitDriver
{
public:
    cInputDelayDriver(char const* name, cNonVolatileStorageManager* storage, cFPGADelayUnitBase* delayUnit,
                      UBYTE channel);
};

// A mix channel's delay: delay channel 64 + the mix channel.
class cMixDelayDriver : public cDelayUnitDriver
{
public:
    static constexpr UWORD FIRST_MIX_DELAY_CHANNEL = 64;

    cMixDelayDriver(char const* name, cNonVolatileStorageManager* storage, cFPGADelayUnitBase* delayUnit,
                    UBYTE channel, bool forceDefaults);
};

// "Delay, Input Channel %02d - Intermediate", "Delay, ZoneChannel %02d - Intermediate",
// "Delay, XOver %02d Way %02d - Intermediate": relays delay and bypass between the pages and
// the first channel's delay (both ways) and on to the second channel's delay of a stereo
// pair. Change muting is not relayed.
class cDelayIntermediate : public cProcessingIntermediate
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;

    cDelayIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cDelayIntermediate() override;

    UWORD GetDelay() const { return mDelay; }
    bool GetBypass() const { return mBypass; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    std::vector<UWORD> LinkedParameters() const override { return {cDelay::DELAY, cDelay::BYPASS}; }

private:
    UWORD mDelay = 0;
    bool mBypass = false;
};
