#pragma once
// The insert block of an input channel ("Insert 1, Input Channel %02d", "Insert 2, ...") or
// of a zone ("Insert, %s"): the channel object cInsertNetObject with its bypass and level
// mode, the driver that sets the insert's send, return and through levels on the channel's
// processor, and the page-side relay cInsertIntermediate.
//
// Whether an insert is assigned (its return patched to a source) is the channel mapper's to
// say, through the driver's AssignInsert; a page cannot set it. Every change of assignment,
// bypass or level mode is switched click-free on the action tick: return and through are
// muted on the first tick and the new levels are written on the fourth.
//
// Parameters: 0 (4096) assigned (read only), 1 (4097) bypass, 2 (4098) level mode
// (eInsertLevelMode). Status record (version 2, 3 bytes): version, bypass, level mode; a
// version 1 record carries a digital flag instead of the mode. 18 and 15 serve the scene
// engine's change tracking.
#include "UnitFirmware/Core/ProcessingIntermediate.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/Processing/MutedChange.h"
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"
#include "TWNet/Core/TickWhileBusy.h"

class cFPGAAudioProc;
class cInsertDriver;
class cNonVolatileStorageManager;

enum eInsertLevelMode : UBYTE {
    INSERT_LEVEL_DIGITAL = 0,
    INSERT_LEVEL_ANALOGUE = 1,
    INSERT_LEVEL_MINUS_10_DBV = 2,
};

class cInsertNetObject : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UWORD SENTINEL_BEGINNING = 17553;   // 0x4491
    static constexpr UWORD SENTINEL_END = 8997;          // 0x2325
    static constexpr UBYTE INSERT_VERSION1 = 1;
    static constexpr UBYTE INSERT_VERSION = 2;
    static constexpr int STATUS_LENGTH = 3;
    // Return and through while the insert switches (-64 dB).
    static constexpr SWORD SWITCH_MUTE_GAIN = -16384;
    static constexpr UBYTE SWITCH_FRAMES = 3;

    enum eParameter : UWORD { ASSIGNED = 0, BYPASS = 1, LEVEL_MODE = 2 };
    using eSwitchState = cMutedChange::eState;

    cInsertNetObject(char const* name, cInsertDriver* driver, cNonVolatileStorageManager* storage,
                     bool forceDefaults);
    ~cInsertNetObject() override;

    void ActionTick() override;

    // Bypass off and level mode digital; when either changes, the insert switches and both
    // are sent. Nothing happens when both are so already.
    void Reset();
    // The channel mapper's assignment: a changed assigned flag is sent; any change switches.
    void SetAssigned(bool assigned, bool second);
    // Store a value and, when it changed, switch (as a message does).
    void InsertBypass(bool bypass);
    // False (nothing changes) for a mode outside eInsertLevelMode.
    bool InsertLevelMode(UBYTE mode);

    bool GetAssigned() const { return mAssigned; }
    bool GetSecond() const { return mSecond; }
    bool GetBypass() const { return *mBypass != 0; }
    UBYTE GetLevelMode() const;
    eSwitchState GetSwitchState() const { return mSwitch.State(); }
    cStoredCells const& Cells() const { return mCells; }

    static bool IsLevelMode(ULONG mode) { return mode <= INSERT_LEVEL_MINUS_10_DBV; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    void OtherMessage(cTWNetMessage& message) override;

private:
    void StartSwitching();
    void StoreLevelMode(UBYTE mode);

    cInsertDriver* mDriver;
    cStoredCells mCells;
    UBYTE* mBypass;
    UBYTE* mLevelMode;   // 32-bit in its cell
    bool mAssigned = false;
    bool mSecond = false;
    // Built switching, so that the stored settings reach the processor on the fourth tick.
    cMutedChange mSwitch{SWITCH_FRAMES};
    // Ticked only while a switch runs.
    cTickWhileBusy mTicks;
};

class cInsertDriver : public cProcessingBlock
{
public:
    // The level words (0x10000000 = unity).
    static constexpr ULONG SEND_LEVEL = 0x40000000;              // +12.04 dB
    static constexpr ULONG SEND_LEVEL_MINUS_10_DBV = 276439356;  // +0.25 dB
    static constexpr ULONG RETURN_LEVEL_DIGITAL = 0x04000000;    // -12.04 dB
    static constexpr ULONG RETURN_LEVEL_ANALOGUE = 41302837;     // -16.26 dB
    static constexpr ULONG RETURN_LEVEL_MINUS_10_DBV = 165211349; // -4.22 dB
    static constexpr ULONG THROUGH_LEVEL = 0x10000000;           // 0 dB

    // forceDefaults: start from the defaults even over valid stored settings.
    cInsertDriver(char const* name, cNonVolatileStorageManager* storage, cFPGAAudioProc* processor, ULONG send,
                  ULONG ret, ULONG through, bool forceDefaults);
    ~cInsertDriver() override;

    void Reset() override;
    void SetRecallFilter(bool protect) override;
    void AssignInsert(bool assigned, bool second) override;

    // The gain's coefficient on the return and through paths.
    void MuteReturn(SWORD gain);
    // The send, return and through levels of an assignment, bypass and level mode.
    void SetBypassAndLevel(bool assigned, bool bypass, UBYTE mode);

    cInsertNetObject* GetInsert() const { return mInsert; }
    ULONG GetSendAddress() const { return mSend; }
    ULONG GetReturnAddress() const { return mReturn; }
    ULONG GetThroughAddress() const { return mThrough; }

private:
    void Write(ULONG address, ULONG word);

    cFPGAAudioProc* mProcessor;
    ULONG mSend;
    ULONG mReturn;
    ULONG mThrough;
    cInsertNetObject* mInsert = nullptr;
};

// "Insert 1, Input Channel %02d - Intermediate", "Insert 2, Input Channel %02d -
// Intermediate", "Insert, Zone Channel %02d - Intermediate": relays the insert between the
// pages and the first channel's insert (all three parameters, both ways) and bypass and
// level mode on to the second channel's insert of a stereo pair; the assignment stays each
// channel's own. Its assigned copy follows only the first channel's insert.
class cInsertIntermediate : public cProcessingIntermediate
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;

    cInsertIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cInsertIntermediate() override;

    bool GetAssigned() const { return mAssigned; }
    bool GetBypass() const { return mBypass; }
    UBYTE GetLevelMode() const { return mLevelMode; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    std::vector<UWORD> SecondChannelParameters() const override
    {
        return {cInsertNetObject::BYPASS, cInsertNetObject::LEVEL_MODE};
    }

private:
    bool FromChannel1(cTWNetMessage const& message) const;

    bool mAssigned = false;
    bool mBypass = false;
    UBYTE mLevelMode = 0;
};
