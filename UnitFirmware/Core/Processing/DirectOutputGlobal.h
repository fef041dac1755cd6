#pragma once
// "Global Direct Outputs": the settings every input's direct output shares, the source point
// and whether the outputs follow the channel fader, the channel mute and all of the channel's
// fader and mute with its control groups. It keeps them in the store and hands them to each
// "Direct Output, Input Channel %02d" through parameter links made when it is built.
//
// Parameters: 0 (4096) source point, 1 (4097) follow fader, 2 (4098) follow mute, 3 (4099)
// follow all (the pages' "follow DCA"). Status record (version 1, 6 bytes): version, source
// point, follow fader, follow mute, follow all, a reserved 0; 10 and 14 both take it.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

class cDirectOutputGlobal : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;
    static constexpr UWORD SENTINEL_BEGINNING = 0x982C;
    static constexpr UWORD SENTINEL_END = 0xBA27;
    static constexpr UBYTE VERSION = 1;
    static constexpr int STATUS_LENGTH = 6;
    static constexpr UBYTE DEFAULT_SOURCE_POINT = 2;   // post gate
    static constexpr UBYTE MAX_INPUTS = 64;

    enum eParameter : UWORD { SOURCE_POINT = 0, FOLLOW_FADER = 1, FOLLOW_MUTE = 2, FOLLOW_ALL = 3 };

    cDirectOutputGlobal(cNonVolatileStorageManager& storage, UBYTE inputs);
    ~cDirectOutputGlobal() override;

    // Links every input's direct output to these settings (with their current values).
    void CreateAssignments();

    UBYTE GetSourcePoint() const;
    bool GetFollowFader() const { return *mFollowFader != 0; }
    bool GetFollowMute() const { return *mFollowMute != 0; }
    bool GetFollowAll() const { return *mFollowAll != 0; }
    UBYTE GetNumberOfInputs() const { return mInputs; }
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;

private:
    UBYTE* FlagCell(UWORD parameter) const;

    UBYTE mInputs;
    cStoredCells mCells;
    UBYTE* mSourcePoint;   // 32-bit in its cell
    UBYTE* mFollowMute;
    UBYTE* mFollowFader;
    UBYTE* mFollowAll;
};
