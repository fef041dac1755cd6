#pragma once
// "Monitor Manager": what the unit's one monitor (listen) output carries, a tap point on one
// input channel or one zone, or on a pair of them for a stereo listen, with the monitor
// level and mute; and its driver, which routes the monitor processor's inputs through the
// channel mapper and sets the listen units and points of the input or mix processor.
//
// A new tap point is taken under a short mute: the level coefficient goes to 0 at once, the
// routing changes on the fourth action tick and the level comes back with it, so that the
// switch is never heard. A level or mute change during that mute is kept and applied with
// the switch.
//
// Parameters: 0 (4096) tap point, 4 bytes (point, channel type, first and second channel,
// channels from 0) or 1 byte (point 0, off); 1 (4097) level word; 2 (4098) mute. Level and
// mute are kept in the store; the tap point is not: every start begins with the monitor off.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "Common/MonitorSourcePoint.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

class cChannelMapper;
class cFPGADynamicsProc;
class cFPGAInputProc;
class cFPGAMixProcManager;
class cFPGAMonitorProc;
class cNonVolatileStorageManager;
class cMonitorManagerDriver;

class cMonitorManager : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UWORD SENTINEL_BEGINNING = 4682;   // 0x124A
    static constexpr UWORD SENTINEL_END = 10408;        // 0x28A8
    static constexpr ULONG LAST_POINT = nMonitor::MONITOR_LIMITER;
    // Ticks the monitor stays silent before the switch.
    static constexpr UBYTE MUTE_FRAMES = 3;

    enum eParameter : UWORD { MONITOR_POINT = 0, MONITOR_LEVEL = 1, MONITOR_MUTE = 2 };
    enum ePhase : ULONG { PHASE_IDLE = 0, PHASE_MUTING = 1, PHASE_SWITCH = 2 };

    cMonitorManager(cMonitorManagerDriver* driver, cNonVolatileStorageManager& storage);
    ~cMonitorManager() override;

    void ActionTick() override;

    // Takes a new tap point (channels only used for points 1-14); returns whether it changed.
    bool NewMonitorSource(UBYTE index, ULONG point, ULONG type, UBYTE first, UBYTE second);
    // Turns the monitor off and tells the linked objects.
    void ClearAllMonitorSource();

    ULONG GetSourcePoint() const { return mSourcePoint; }
    ULONG GetChannelType() const { return mChannelType; }
    UBYTE GetFirstChannel() const { return mFirstChannel; }
    UBYTE GetSecondChannel() const { return mSecondChannel; }
    ULONG GetPhase() const { return mPhase; }
    GAIN GetLevel() const;
    bool GetMute() const { return *mMute != 0; }
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool HasStatusRecord() const override { return false; }

private:
    void NewMonitorSourceMessage(cTWNetMessage const& message, UBYTE index);
    void StartMuting();
    void Switch();
    // The level coefficient of the stored level and mute (0 while a switch is pending).
    void WriteLevel();

    cMonitorManagerDriver* mDriver;
    cStoredCells mCells;
    UBYTE* mLevel;
    UBYTE* mMute;
    ULONG mSourcePoint = nMonitor::MONITOR_OFF;
    ULONG mChannelType = 0;
    UBYTE mFirstChannel = 1;
    UBYTE mSecondChannel = 1;
    ULONG mPhase = PHASE_IDLE;
    UBYTE mFrameCount = 0;
};

class cMonitorManagerDriver : public cAudioDriver
{
public:
    // Listen-point word that stands for a point a channel kind does not have.
    static constexpr ULONG NOT_ALLOWED = 0xFFFFFFFFu;
    // The monitor level: utility channel 0, offset 12 of the monitor processor.
    static constexpr UBYTE LEVEL_UTILITY_CHANNEL = 0;
    static constexpr UWORD LEVEL_OFFSET = 12;

    cMonitorManagerDriver(cNonVolatileStorageManager& storage, cFPGAInputProc* inputProcessor,
                          cFPGAMixProcManager* mixProcessors, cFPGADynamicsProc* dynamicsProcessor,
                          cFPGAMonitorProc* monitorProcessor, cChannelMapper* mapper);
    ~cMonitorManagerDriver() override;

    // Monitor inputs from the input processor's listens, and its listen units and points.
    void MonitorInputChannelPoint(UBYTE first, UBYTE second, ULONG point);
    // Monitor inputs from a mix processor's listens, and its listen units and points.
    void MonitorZoneChannelPoint(UBYTE first, UBYTE second, ULONG point);
    void MonitorFromSilence();
    // Routes at once (the manager does the same in its tick, under the mute).
    void NewMonitorSettings(ULONG type, UBYTE first, UBYTE second, ULONG point);
    void SetMonitorLevel(GAIN level, bool mute);
    void WriteLevelCoefficient(ULONG coefficient);

    // Listen-unit word of a channel: the channel byte rotated left by 5 bits, times 16.
    static ULONG UnitWord(UBYTE channel) { return ULONG(channel % 8) * 512 + ULONG(channel / 8) * 16; }
    // The listen-point word of a point, NOT_ALLOWED where the kind lacks it.
    static ULONG InputPointWord(ULONG point);
    // Zone points also give the mix processor (1 or 2) that has them.
    static ULONG ZonePointWord(ULONG point, int& mixProcessor);

    cMonitorManager* GetMonitorManager() const { return mManager; }

private:
    cFPGAInputProc* mInputProcessor;
    cFPGAMixProcManager* mMixProcessors;
    [[maybe_unused]] cFPGADynamicsProc* mDynamicsProcessor;   // kept, not used
    cFPGAMonitorProc* mMonitorProcessor;
    cChannelMapper* mMapper;
    cMonitorManager* mManager = nullptr;
};
