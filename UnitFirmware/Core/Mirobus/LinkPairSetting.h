#pragma once
// What the digital inputs and outputs of an expander link share: one setting of one pair,
// kept in the store, handed to the link driver that owns the pair, answered and carried in
// a status record. The derived object says how the setting is coded and where it goes.
//
// Parameter 0 (4096): the setting, one byte on the wire. Status record (version 1, 2 bytes):
// version, the setting's byte. 18 and 15 serve the scene engine's change tracking.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

#include <cstddef>

class cNonVolatileStorageManager;

class cLinkPairSetting : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    static constexpr UBYTE STATUS_VERSION = 1;
    static constexpr int STATUS_LENGTH = 2;

    UWORD GetPair() const { return mPair; }
    // Default stored and applied, the change announced.
    void ResetStatus();
    cStoredCells const& Cells() const { return mCells; }

protected:
    // Whether a status record that changes nothing still counts as a change since tracking.
    enum eStatusTracking : UBYTE { TRACK_CHANGED_STATUS, TRACK_EVERY_STATUS };

    // The setting takes one cell of cellBytes (1, or 4 for a 32-bit value).
    cLinkPairSetting(cNonVolatileStorageManager& storage, UWORD sentinelBeginning, UWORD sentinelEnd,
                     size_t cellBytes, UWORD pair, char const* name, ULONG defaultValue, eStatusTracking tracking);
    // The last step of the derived constructor: the default on a new store, then applied.
    void Start();

    ULONG Stored() const;
    // The setting as it is kept, from a byte of the wire (or a stored value).
    virtual ULONG Coded(ULONG value) const { return value; }
    virtual void Apply() = 0;

    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;
    void OtherMessage(cTWNetMessage& message) override;

private:
    void Store(ULONG value);

    UWORD mPair;
    cStoredCells mCells;
    size_t mCellBytes;
    UBYTE* mCell;
    ULONG mDefault;
    eStatusTracking mTracking;
};
