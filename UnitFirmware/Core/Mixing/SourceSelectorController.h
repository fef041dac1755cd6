#pragma once
// "Source Select Controller %02d": a zone's source selector. It offers up to 20 sources (an
// input channel, a control group or a scene), one of them current. Choosing an input or
// group source fades that source's gain in the zone up to its on-level and every other
// source of the list down to off, one ramp step every fourth action tick; choosing a scene
// source asks the unit's scene manager to recall that scene. The selector keeps each source's
// name and colour for the remote controllers, the front panel and MIDI, and tells MIDI which
// source became current. The selector is on the action-tick list only while a fade runs.
//
// The sources' gains are the zone mixer's crosspoint gains (inputs) or group gains (groups),
// linked both ways to the selector's parameters 4162 + j, so that a change in either is seen
// by the other; the scene number is linked both ways with "Unit Scene Manager".
//
// Parameters (method 4096 + n, j the source 0-19): 0 the source table (per source enabled,
// kind, channel word; 80 bytes), 1 + j on-levels, 21 + j names (16 characters and a zero),
// 41 + j colours, 61 on fade time, 62 off fade time (frames), 63 number of sources
// (read-out), 64 current source, 65 scene, 66 + j the sources' gains in the zone. Status
// record (version 1, 486 bytes): version, table, on-levels, fade times, current source,
// names, colours.
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/TWNetTypes.h"
#include "TWNet/Core/TickWhileBusy.h"

#include <utility>
#include <vector>

class cNonVolatileStorageManager;
class cUnitMIDIManager;

enum eSourceSelectorChannelTypes : ULONG {
    SOURCE_SELECTOR_INPUT_CHANNEL = 0,
    SOURCE_SELECTOR_CONTROL_GROUP = 1,
    SOURCE_SELECTOR_SCENE = 2,
};

class cSourceSelectorController : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 86;
    static constexpr UWORD SENTINEL_BEGINNING = 49069;
    static constexpr UWORD SENTINEL_END = 19373;
    static constexpr UBYTE SOURCE_SELECTOR_CONTROLLER_VERSION = 1;
    static constexpr int MAX_SOURCES = 20;
    static constexpr int NAME_CHARACTERS = 16;
    static constexpr int NAME_BYTES = NAME_CHARACTERS + 1;
    static constexpr int TABLE_ENTRY_BYTES = 4;
    static constexpr int TABLE_BYTES = TABLE_ENTRY_BYTES * MAX_SOURCES;   // 80
    static constexpr int STATUS_LENGTH = 486;
    static constexpr UWORD NO_CHANNEL = 65535;
    static constexpr int CONTROL_GROUPS = 32;
    static constexpr char const* SCENE_MANAGER_NAME = "Unit Scene Manager";
    static constexpr UWORD SCENE_MANAGER_SCENE_METHOD = 4096;

    enum eParameter : UWORD {
        SOURCE_TABLE = 0,
        ON_LEVEL = 1,
        NAME = 21,
        COLOUR = 41,
        ON_FADE_TIME = 61,
        OFF_FADE_TIME = 62,
        NUMBER_OF_SOURCES = 63,
        CURRENT_SOURCE = 64,
        SCENE = 65,
        SOURCE_GAIN = 66,
    };

    cSourceSelectorController(char const* name, cNonVolatileStorageManager& storage, UBYTE zone,
                              cMixerConfigurationBase& configuration);
    ~cSourceSelectorController() override;

    void ActionTick() override;

    // The unit's configuration changed (the one given at construction, or the one given
    // here): sources it no longer has are removed and the links made again.
    void NewMixerConfiguration();
    void NewMixerConfiguration(cMixerConfigurationBase const& configuration);
    // A source chosen by MIDI (beyond the list: ignored), and the request for the settings.
    void MIDISetSource(UBYTE source);
    void MIDIGetSourceSelectorSettings();
    void SetMIDIManager(cUnitMIDIManager* manager) { mMIDIManager = manager; }
    // The defaults, announced.
    void LoadDefaults();
    // Chooses source j (j below the number of sources).
    void SetSource(UBYTE source);
    // Announces the gain source j has in the zone now.
    void SendLevel(UBYTE source);
    void StoreChannelName(UBYTE source, char const* text);
    void StoreChannelColour(UBYTE source, UBYTE colour);

    UBYTE GetZone() const { return mZone; }
    cMixerConfigurationBase const& GetConfiguration() const { return mConfiguration; }
    cUnitMIDIManager* GetMIDIManager() const { return mMIDIManager; }
    UBYTE GetNumberOfSources() const { return mNumberOfSources; }
    UBYTE GetCurrentSource() const { return *mCurrentSource; }
    // Per source; a source outside the 20 reads as disabled, channel 0, off, no name.
    bool IsSourceEnabled(UBYTE source) const;
    ULONG GetSourceKind(UBYTE source) const;
    UWORD GetSourceChannel(UBYTE source) const;
    GAIN GetOnLevel(UBYTE source) const;
    char const* GetSourceName(UBYTE source) const;
    UBYTE GetSourceColour(UBYTE source) const;
    UWORD GetOnFadeTime() const;
    UWORD GetOffFadeTime() const;
    sGainXFade GetSourceGain(UBYTE source) const;
    bool IsFading() const { return mRamp.IsFading(); }
    // The mixer parameters linked to the sources' gains now: (mixer method, own method).
    std::vector<std::pair<UWORD, UWORD>> const& GetMixerLinks() const { return mMixerLinks; }
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;

private:
    void WriteDefaults();
    void StoreSource(UBYTE source, bool enabled, ULONG kind, UWORD channel);
    void StoreOnLevel(UBYTE source, GAIN level);
    void StoreFadeTime(UBYTE* cell, UWORD frames);
    // How many bytes of a name (at most available) its field takes: up to its zero, at most 16,
    // never part of a UTF-8 character.
    static size_t FittingNameBytes(char const* text, size_t available);
    // Stores a name from at most available bytes; true when it changed.
    bool StoreName(UBYTE source, char const* text, size_t available);
    void WriteTable(cRecordWriter& record) const;
    // Counts the enabled entries; a current source beyond a list that has sources goes back to 0.
    void UpdateNumberOfSources();
    // Every fade at rest: the current source at its on-level, the others off.
    void ResetFades();
    // One step of every fade that has not reached its target; the ramp stops once none moved.
    void RampPass();
    bool IsSecondInputOfStereoPair(UWORD input) const;
    bool CheckForAndRemoveInvalidChannels();
    // The mixer links of the sources (remove: those made before, whatever the settings are now).
    void CreateAssignments(bool remove);
    void CreateAssignmentToSceneManager();
    void SceneRecalled(cTWNetMessage const& message);
    void InformObjectsOfNewSettings(bool table, bool names, bool colours);

    UBYTE mZone;
    cMixerConfigurationBase& mUnitConfiguration;
    cMixerConfiguration mConfiguration;   // the configuration the links were made for
    UBYTE mNumberOfSources = 0;
    sGainXFade mFades[MAX_SOURCES];
    cRampSchedule mRamp;
    cTickWhileBusy mTicks;
    cUnitMIDIManager* mMIDIManager = nullptr;
    cStoredCells mCells;
    UBYTE* mEnabled;
    UBYTE* mKinds;
    UBYTE* mChannels;
    UBYTE* mOnLevels;
    UBYTE* mOnFadeTime;
    UBYTE* mOffFadeTime;
    UBYTE* mCurrentSource;
    UBYTE* mNames[MAX_SOURCES];
    UBYTE* mColours[MAX_SOURCES];
    std::vector<std::pair<UWORD, UWORD>> mMixerLinks;
};
