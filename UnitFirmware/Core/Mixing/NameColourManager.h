#pragma once
// The short names and colour numbers of one kind of channel (inputs, zones or control
// groups), which the application, the remote controllers and the front panel all show:
// "Input Channel Name Colour Manager", "Zone Channel Name Colour Manager" and "Group Channel
// Name Colour Manager". Per channel a name of at most eight characters and a colour number,
// both kept in the store.
//
// Parameters: 4096 + i the name of channel i (9 bytes, zero-terminated), 4096 + n + i its
// colour. Status record (version 1, 10n + 1 bytes): the version, the n names of 9 bytes, the
// n colours. Besides the status methods the manager serves the scene engine's change
// tracking: 18 switches it on or off, and 15 merges the live names and colours into a stored
// scene record (the channels changed since tracking began, or those the scene-update filter
// selects, keep their live values) or answers that the scene needs no update.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <vector>

class cNonVolatileStorageManager;

class cNameColourManager : public cProcessingObject
{
public:
    static constexpr UWORD SENTINEL_BEGINNING = 49622;
    static constexpr UWORD SENTINEL_END = 54209;
    static constexpr UBYTE NAME_COLOUR_MGR_VERSION1 = 1;
    static constexpr UWORD NAME_BYTES = 9;         // eight characters and a terminating zero
    static constexpr UWORD NAME_CHARACTERS = NAME_BYTES - 1;

    // Which filter SetStatus consults: the recall filter when a status is applied, the
    // changed flags or the scene-update filter when a stored record is brought up to date.
    enum eFilterKind : UBYTE { FILTER_RECALL = 0, FILTER_SCENE_UPDATE = 1 };

    cNameColourManager(char const* name, UBYTE channels, UBYTE defaultColour, char const* namePrefix,
                       cNonVolatileStorageManager& storage, UBYTE firstNumber);
    ~cNameColourManager() override;

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // The channel's stored name (zero-terminated), null for a channel outside the manager.
    char const* GetChannelName(UBYTE channel) const;
    // 0 for a channel outside the manager.
    UBYTE GetChannelColour(UBYTE channel) const;
    // Store a new value (at most eight characters of a name) and, when it differs, mark the
    // channel changed and announce it.
    void SetChannelName(UBYTE channel, char const* text);
    void SetChannelColour(UBYTE channel, UBYTE colour);
    // Store and mark changed without announcing.
    void StoreChannelName(UBYTE channel, char const* text);
    void StoreChannelColour(UBYTE channel, UBYTE colour);
    void InformOtherObjectsOfNewName(UBYTE channel);
    void InformOtherObjectsOfNewColour(UBYTE channel);

    void SetChannelRecallFilter(UBYTE channel, bool protect);
    void SetSceneUpdateFilter(UBYTE channel, bool select);
    void ResetUpdateFilters();
    bool GetChannelNameFilter(UBYTE kind, UBYTE channel) const;
    bool GetChannelColourFilter(UBYTE kind, UBYTE channel) const;
    // Whether any name or colour changed since tracking was switched on.
    bool GetDirty() const;
    bool IsTrackingChanges() const { return mTracking; }
    // Default names with the prefix given and one colour for every channel; nothing announced.
    void Reset(UBYTE colour, char const* prefix, UBYTE firstNumber);

    UBYTE GetNumberOfChannels() const { return mChannels; }
    UBYTE GetDefaultColour() const { return mDefaultColour; }
    UBYTE GetFirstNumber() const { return mFirstNumber; }
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    void OtherMessage(cTWNetMessage& message) override;

private:
    struct sChannelFlags {
        bool mRecallFilter = false;
        bool mSceneUpdateFilter = false;
        bool mNameChanged = false;
        bool mColourChanged = false;
    };

    // Applies a status record to the names and colours given (the live cells, or copies of
    // them); false, with nothing changed, for a short record or an unknown version.
    bool SetStatus(cTWNetMessage const& record, std::vector<UBYTE*> const& names, UBYTE* colours,
                   bool ignoreFilter, bool updatingStore);
    void WriteStatusRecord(cRecordWriter& record, std::vector<UBYTE*> const& names, UBYTE const* colours) const;
    void UpdateCurrentStore(cTWNetMessage const& request);
    void SetTrackingChanges(cTWNetMessage const& request);
    bool ChannelName(UBYTE channel, cRecordWriter& value) const;

    UBYTE mChannels;
    UBYTE mDefaultColour;
    QByteArray mPrefix;
    UBYTE mFirstNumber;
    cStoredCells mCells;
    std::vector<UBYTE*> mNames;   // a cell of NAME_BYTES per channel
    UBYTE* mColours = nullptr;
    std::vector<sChannelFlags> mFlags;
    bool mTracking = false;
};

// Copies a name from at most available bytes of text into a cell of width + 1 bytes: up to
// the first zero, at most width characters, then zeros to the end of the cell. True when the
// cell changed.
bool CopyName(UBYTE* cell, size_t width, char const* text, size_t available);
