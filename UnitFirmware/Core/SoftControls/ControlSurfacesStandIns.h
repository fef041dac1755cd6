#pragma once
// The unit's control surfaces in their least form: every object exists with its own name and
// parameter count, takes its stored cells in the finished object's order and sizes, keeps
// and answers its setting records and parameters. The soft controls those records describe,
// the MIDI mapping, the remote controllers and the LCD screens are not part of this build.
#include "Common/SceneSafesOrRecallFilter.h"
#include "Common/SoftControlSetting.h"
#include "UnitFirmware/Core/SoftControls/IPMessageSenderForPreset.h"
#include "UnitFirmware/Core/Mixing/MixMixer.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/UnitStandInObject.h"
#include "UnitFirmware/Core/Services/UnitServicesStandIns.h"

#include <QThread>
#include <vector>

class cAudioCoreDM;
class cAXIToSPIVideoController;
class cHWGPIODriverBase;
class cLinuxMemoryMapper;
class cMixMixer;
class cMixer;
class cPlaybackManager;
class cSourceSelectorController;
class cVBBoxTovemark;

// A control surface's stored soft-control records: a begin sentinel, then per kind (press,
// release, LED) one 80-byte record per slot, then an end sentinel. Record k (press records
// first, then release, then LED) is parameter firstRecordParameter + k. The status record
// (version 1) holds, per slot, the press and the release record, then the LED records.
// A record that the application changes is kept and passed on; a scene recall (14) skips
// the records whose slot is recall-safe.
class cSoftControlRecordsStandIn : public cUnitStandInObject
{
public:
    static constexpr UBYTE CURRENT_VERSION = 1;
    static constexpr size_t RECORD_SIZE = sizeof(cSoftControlSetting);

    struct sLayout {
        UWORD numberOfParameters;
        UWORD beginSentinel;
        UWORD endSentinel;
        int slotCount;
        bool release;             // release records after the press records
        bool leds;                // LED records after those
        UWORD firstRecordParameter;
        bool scan;
    };

    cSoftControlRecordsStandIn(char const* name, sLayout const& layout, cNonVolatileStorageManager& storage,
                               cMixerConfigurationBase& mixerConfiguration);
    ~cSoftControlRecordsStandIn() override;

    int NumberOfRecords() const { return mNumberOfRecords; }
    cSoftControlSetting GetRecord(int record) const;
    // Stores a record; false when it equals the stored one.
    bool SetRecord(int record, cSoftControlSetting const& setting);
    int PressRecord(int slot) const { return slot; }
    int ReleaseRecord(int slot) const { return mLayout.release ? mLayout.slotCount + slot : -1; }
    int LEDRecord(int slot) const { return mLayout.leds ? mLayout.slotCount * (mLayout.release ? 2 : 1) + slot : -1; }
    void SetSwitchRecallSafe(int slot, bool on);
    void SetLEDRecallSafe(int slot, bool on);
    bool IsSwitchRecallSafe(int slot) const;
    bool IsLEDRecallSafe(int slot) const;
    // The soft controls are rebuilt from the records here (none exist in this build).
    virtual void NewMixerConfiguration() { ++mNewMixerConfigurationCount; }
    int GetNewMixerConfigurationCount() const { return mNewMixerConfigurationCount; }
    // True when the store was new or damaged: every record was set unused.
    bool WasFreshStore() const { return mFreshStore; }

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage& message) override;
    void StatusMessage(cTWNetMessage& message) override;
    std::vector<int> StatusOrder() const;
    std::vector<size_t> CellSizes() const;

    sLayout mLayout;
    cMixerConfigurationBase& mMixerConfiguration;
    int mNumberOfRecords;
    bool mFreshStore = false;
    cStoredCellGroup mCells;
    std::vector<bool> mSwitchRecallSafe;
    std::vector<bool> mLEDRecallSafe;
    int mNewMixerConfigurationCount = 0;
};

// "level Sensing Soft Switch Manager": ten channels, each a press, a release and an LED record.
class cLevelSensingSoftSwitches : public cSoftControlRecordsStandIn
{
public:
    static constexpr int CHANNELS = 10;
    static constexpr UWORD SENTINEL_BEGINNING = 9146;
    static constexpr UWORD SENTINEL_END = 13675;
    static constexpr UWORD FIRST_LED_STATE_PARAMETER = 30;   // 4126-4135

    cLevelSensingSoftSwitches(char const* name, cNonVolatileStorageManager& storage,
                              cMixerConfigurationBase& mixerConfiguration);

    void CreateSoftSwitches() {}
    void CreateSoftLEDs() {}
    // Ten recall-safe flags, channel 1 first.
    void SetPresetFilters(bool const* flags);
    // The LED record a new store gives channel c (0-9): level sensing of input c.
    static cSoftControlSetting DefaultLEDRecord(int channel);
};

// "GPIO Manager": GPI 1-2 press and release records, GPO 1-2 LED records.
class cGPIOManager : public cSoftControlRecordsStandIn
{
public:
    static constexpr UWORD SENTINEL_BEGINNING = 5034;
    static constexpr UWORD SENTINEL_END = 5195;

    cGPIOManager(char const* name, cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration);

    // Two switch flags and two LED flags.
    void SetSceneFilters(bool const* switchFlags, bool const* ledFlags);
};

// "MIDI Soft Control Manager": twenty records pressed by MIDI.
class cMIDISoftControlManager : public cSoftControlRecordsStandIn
{
public:
    static constexpr int SOFT_CONTROLS = 20;
    static constexpr UWORD SENTINEL_BEGINNING = 5034;
    static constexpr UWORD SENTINEL_END = 5195;

    cMIDISoftControlManager(char const* name, cNonVolatileStorageManager& storage,
                            cMixerConfigurationBase& mixerConfiguration);

    void MIDISoftControlRxed(UBYTE number);
};

// "Unit Front Panel" (32/16-channel units): eight soft-key slots. The LCD pages, the keys'
// drivers and the splash animation are not part of this build.
class cFrontPanelDriver
{
public:
    explicit cFrontPanelDriver(cLinuxMemoryMapper& mapper);
    virtual ~cFrontPanelDriver();
    cFrontPanelDriver(cFrontPanelDriver const&) = delete;
    cFrontPanelDriver& operator=(cFrontPanelDriver const&) = delete;

    // Levels 0-255; kept (no panel registers are mapped on the desktop).
    void SetLEDBrightness(UBYTE level) { mLEDBrightness = level; }
    void SetBacklight(UBYTE level) { mBacklight = level; }
    UBYTE GetLEDBrightness() const { return mLEDBrightness; }
    UBYTE GetBacklight() const { return mBacklight; }
    cLinuxMemoryMapper& GetMapper() const { return mMapper; }

private:
    cLinuxMemoryMapper& mMapper;
    UBYTE mLEDBrightness = 0;
    UBYTE mBacklight = 0;
};

class cFrontPanel : public cSoftControlRecordsStandIn
{
public:
    static constexpr char const* OBJECT_NAME = "Unit Front Panel";
    static constexpr UWORD SENTINEL_BEGINNING = 5034;
    static constexpr UWORD SENTINEL_END = 5195;

    cFrontPanel(cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration, UBYTE numberOfSlots,
                cAXIToSPIVideoController& videoController, cVBBoxTovemark* box, cHWGPIODriverBase* gpio,
                cLinuxMemoryMapper& mapper);
    ~cFrontPanel() override;

    cFrontPanelDriver* GetFrontPanelDriver() const { return mDriver; }
    // Eight switch flags and eight LED flags.
    void SetSceneFilters(bool const* switchFlags, bool const* ledFlags);
    void SetRGBLED(UBYTE red, UBYTE green, UBYTE blue);
    void ShowIPSettingsScreen() {}
    UBYTE GetRGBLED(int colour) const { return colour >= 0 && colour < 3 ? mRGB[colour] : 0; }
    cAXIToSPIVideoController& GetVideoController() const { return mVideoController; }
    cVBBoxTovemark* GetBox() const { return mBox; }
    cHWGPIODriverBase* GetHWGPIODriver() const { return mGPIO; }

private:
    cAXIToSPIVideoController& mVideoController;
    cVBBoxTovemark* mBox;
    cHWGPIODriverBase* mGPIO;
    cFrontPanelDriver* mDriver;
    UBYTE mRGB[3] = {0, 0, 0};
};

// "Scene Custom MIDI": one MIDI string of at most 49 bytes that scenes store and a recall
// sends into the MIDI manager.
class cSceneCustomMIDI : public cUnitStandInObject
{
public:
    static constexpr int MAX_MIDI_STRING_LENGTH = 49;
    static constexpr UWORD SET_STRING = 256;

    cSceneCustomMIDI(char const* name, char const* midiManagerName);

    void EntrypointMessage(cTWNetMessage& message) override;
    void SendMIDIStringMessage();
    QByteArray GetMIDIString() const { return QByteArray(reinterpret_cast<char const*>(mBytes), mLength); }

protected:
    void StatusMessage(cTWNetMessage& message) override;

private:
    // A length byte and the bytes at the offset; false (nothing taken) when they do not fit
    // in the message or exceed the maximum.
    bool UnpackMessageData(cTWNetMessage const& message, int offset);

    UBYTE mLength = 0;
    UBYTE mBytes[MAX_MIDI_STRING_LENGTH] = {};
};

// "Custom IP Send": the custom IP message that scenes store; a recall sends it. On the
// desktop a message goes only to a loopback address (anything else is refused with an error
// trace), at most ten at a time.
class cCustomIPSend : public cNetObject
{
public:
    static constexpr char const* OBJECT_NAME = "Custom IP Send";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    static constexpr int MAX_SENDERS = 10;
    static constexpr UWORD SET_MESSAGE = 256;
    static constexpr UBYTE CURRENT_VERSION = 2;
    static constexpr int WIRE_HEADER_V2 = 21;
    static constexpr int WIRE_HEADER_V1 = 20;
    static constexpr int MAX_V1_LENGTH = 50;

    cCustomIPSend();
    ~cCustomIPSend() override;

    void EntrypointMessage(cTWNetMessage& message) override;

    // Starts a sender for the stored message; false when nothing was started.
    bool SendMessage();
    sCustomIPMessageForPresets const& GetMessage() const { return mMessage; }
    int NumberOfSenders() const;
    // Waits for every running sender and deletes it.
    void WaitForSenders();

    // Reads one record at the offset in the given layout version (1 or 2); false, with the
    // stored message unchanged, when it does not fit or is longer than allowed.
    static bool FromMessage(cTWNetMessage const& message, int offset, int version, sCustomIPMessageForPresets& out);
    static void PackMessage(sCustomIPMessageForPresets const& record, cTWNetMessage& message, int offset);
    // True for a dotted address in 127.0.0.0/8.
    static bool IsLoopbackAddress(char const* address);

private:
    void DeleteFinishedSenders();

    sCustomIPMessageForPresets mMessage;
    cIPMessageSenderForPreset* mSenders[MAX_SENDERS] = {};
};

// The TCP MIDI server's thread: runs an event loop and stops cleanly. No server listens in
// this build (the MIDI server is not part of it).
class cTCPMidiServerThread : public QThread
{
public:
    cTCPMidiServerThread(bool encrypted, cUserProfileManager* profiles);
    ~cTCPMidiServerThread() override;

    bool IsEncrypted() const { return mEncrypted; }
    cUserProfileManager* GetUserProfileManager() const { return mProfiles; }

protected:
    void run() override;

private:
    bool mEncrypted;
    cUserProfileManager* mProfiles;
};


// "IP Controller Holder" (209 parameters): the target host name of every controller slot,
// the slots' states and the inhibit flag. The controller managers are not part of this
// build: no controller is sought and the targets are kept in memory only.
class cIPCtlrManagerHolderBase : public cUnitStandInObject
{
public:
    static constexpr char const* OBJECT_NAME = "IP Controller Holder";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 209;
    static constexpr UWORD INHIBIT_PARAMETER = 0xD0;

    cIPCtlrManagerHolderBase(char const* name, cNonVolatileStorageManager& storage,
                             cMixerConfigurationBase& mixerConfiguration, nZRXUnitType::eZRXUnitType unitType);

    void NewMixerConfiguration() { ++mNewMixerConfigurationCount; }
    void SetRecallFilters(sIPControllersSceneSafeRecallFilter const& filter);
    void SetRecallFilters(int box, sGPIOControllerSceneSafeRecallFilter const& filter);

    bool IsInhibited() const { return mInhibited; }
    nZRXUnitType::eZRXUnitType GetUnitType() const { return mUnitType; }
    int GetNewMixerConfigurationCount() const { return mNewMixerConfigurationCount; }
    bool IsControllerRecallSafe(int slot) const { return slot >= 0 && slot < 96 && mControllerFilter.mFlags[slot]; }
    bool IsGPIOBoxFlagSet(int box, int flag) const
    {
        return box >= 0 && box < 8 && flag >= 0 && flag < 16 && mGPIOFilters[box].mFlags[flag];
    }
    cMixerConfigurationBase& GetMixerConfiguration() const { return mMixerConfiguration; }
    // The 1,769-byte status record: version, then the targets of RP1, RP6, RP8 and RPGPIO slots.
    static constexpr int STATUS_LENGTH = 1769;
    static constexpr int TARGET_FIELD = 17;

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage& message) override;
    void StatusMessage(cTWNetMessage& message) override;

private:
    static void SlotsUsed(nZRXUnitType::eZRXUnitType type, int& rp6, int& rp8, int& rp1, int& rpgpio);
    QByteArray Target(UWORD parameter) const;

    cMixerConfigurationBase& mMixerConfiguration;
    nZRXUnitType::eZRXUnitType mUnitType;
    bool mInhibited = true;
    int mNewMixerConfigurationCount = 0;
    sIPControllersSceneSafeRecallFilter mControllerFilter;
    sGPIOControllerSceneSafeRecallFilter mGPIOFilters[8];
};

// The status of the devices on an expander link (parameters 4096-4105, one per device).
class cTavlexStatusManagerParent;
class cTavlexStatusManager : public cUnitStandInObject
{
public:
    enum eTavlexLocation : int { MIROBUS_PORT = 0, IO_PORT_1 = 1, IO_PORT_2 = 2 };
    static constexpr UWORD FIRST_DEVICE_STATUS_PARAMETER = 4117;

    cTavlexStatusManager(cTavlexStatusManagerParent* parent, int location, char const* name, UWORD parameterCount);
    // Links parameter 4117 + d of the named object to this manager's 4096 + d (d 0-9), with sync.
    void CreateAssignments(char const* unitObject);

    int GetLocation() const { return mLocation; }
    cTavlexStatusManagerParent* GetParent() const { return mParent; }

private:
    cTavlexStatusManagerParent* mParent;
    int mLocation;
};
