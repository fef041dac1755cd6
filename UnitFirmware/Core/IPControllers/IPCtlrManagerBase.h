#pragma once
// The connection half of every controller slot's manager. The unit connects out to its
// controllers: on every 251st action tick a manager with a target host name (a name or a
// dotted IPv4 address) looks for "<target>/IP Controller Identity", asks the controller for
// its unit type, checks it against the slot's model, asks for its firmware version and, when
// the version differs from the firmware the unit carries, pushes the image in 512-byte parts
// (the controller restarts and is found again); with current firmware it reads the name and
// the network settings and lets the derived manager link the controller's objects
// (CreateAssignments). It renames and readdresses the controller on request and reports its
// connection and error state to the holder.
//
// Every answer of the controller is checked against its length before it is read; a short
// one is dropped with a log entry and the sequence waits for the next attempt's reset.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "TWNet/Core/TickWhileBusy.h"

#include "Common/SceneSafesOrRecallFilter.h"
#include "NamesAndMessages/Unit/IPControllerMessages.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QString>
#include <memory>

class QFile;
class cIPCtlrManagerHolderBase;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cTestDottedIPAddress;

using eIPControllerManagerType = nIPControllerMessages::eIPControllerManagerType;
using eIPConnectionState = nIPControllerMessages::eIPConnectionState;

class cIPCtlrManagerBase : public cProcessingObject
{
public:
    enum eEventType : ULONG {
        EVENT_REPLY_OK = 0,
        EVENT_REPLY_FAIL = 1,
        NUMBER_OF_EVENTS = 2,
    };
    enum eSequenceState : ULONG {
        SEEKING_IDENTITY = 0,
        WAITING_FOR_UNIT_TYPE = 1,
        WAITING_FOR_VERSION = 2,
        WAITING_FOR_NAME = 3,
        WAITING_FOR_NETWORK_SETTINGS = 4,
        LINKED = 5,
        PUSHING_FIRMWARE = 6,
        NUMBER_OF_SEQUENCE_STATES = 7,
    };
    enum eActionType : ULONG {
        ACTION_NONE = 0,
        ACTION_ERROR = 1,
        ACTION_NONE_2 = 2,
        ACTION_STORE_ID = 3,
        ACTION_NOT_FOUND = 4,
        ACTION_NONE_5 = 5,
        ACTION_STORE_UNIT_TYPE = 6,
        ACTION_NONE_7 = 7,
        ACTION_STORE_VERSION = 8,
        ACTION_NONE_9 = 9,
        ACTION_STORE_NAME = 10,
        ACTION_NONE_11 = 11,
        ACTION_STORE_NETWORK_SETTINGS = 12,
        ACTION_SEND_FIRMWARE_DATA = 13,
    };
    struct sTransition {
        ULONG mNextState;
        ULONG mAction;
    };
    static const sTransition FSM[NUMBER_OF_SEQUENCE_STATES][NUMBER_OF_EVENTS];

    static constexpr int NUMBER_OF_FRAMES_BETWEEN_CONNECT_ATTEMPTS = 250;
    static constexpr int MAX_MESSAGE_LENGTH = nIPControllerMessages::FIRMWARE_PART_LENGTH;
    static constexpr UWORD SENTINEL_BEGINNING = 33490;
    static constexpr UWORD SENTINEL_END = 10113;
    static constexpr int TARGET_HOST_NAME_LENGTH = nIPControllerMessages::TARGET_HOST_NAME_LENGTH;
    static constexpr int CONTROLLER_NAME_LENGTH = nIPControllerMessages::CONTROLLER_NAME_LENGTH;
    static constexpr int VERSION_TEXT_LENGTH = nIPControllerMessages::VERSION_TEXT_LENGTH;
    static constexpr int NETWORK_SETTINGS_LENGTH = nIPControllerMessages::NETWORK_SETTINGS_LENGTH;
    // Parameters of this class; a derived manager numbers its own from here.
    static constexpr UWORD NAME_PARAMETER = 0;
    static constexpr UWORD NETWORK_SETTINGS_PARAMETER = 1;
    static constexpr UWORD NUMBER_OF_BASE_PARAMETERS = 2;

    struct sNetworkSettings {
        bool mDHCP = false;
        ULONG mIPAddress = 0;
        ULONG mSubnetMask = 0;
        ULONG mGateway = 0;
        bool mHTTP = true;
    };

    // Takes the manager's stored cells (sentinel, target host name, sentinel); a derived
    // manager takes its own right after. Starts inhibited: the holder decides.
    cIPCtlrManagerBase(cIPCtlrManagerHolderBase* holder, char const* name, eIPControllerManagerType managerType,
                       UBYTE slotNumber, cNonVolatileStorageManager& storage, UWORD numberOfParameters,
                       cMixerConfigurationBase& mixerConfiguration);
    ~cIPCtlrManagerBase() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;

    // Links the controller's objects once the sequence is through; the base links nothing.
    virtual void CreateAssignments();
    // What the holder passes on to its managers; the base has no keys, screens or stored
    // settings to act on, the derived managers do.
    virtual void NewSceneHeader(UWORD scene) {}
    virtual void NewMixerConfiguration() {}
    virtual void SetRecallSafe(bool safe) {}
    virtual void SetGPIORecallFilter(sGPIOControllerSceneSafeRecallFilter const& filter) {}

    // At most 16 characters are kept; a target equal in those to the current one changes
    // nothing, any other disconnects so that the next attempt seeks the new one.
    void SetTargetHostName(char const* name);
    char const* GetTargetHostName() const;
    // 0x1008 to a connected controller, then a reset.
    void Disconnect();
    // 0x1008 to a connected controller, nothing else.
    void RestartUnit();
    void SetInhibitConnection(bool inhibit);
    bool IsConnectionInhibited() const { return mInhibit; }

    // Requests of the application (messages on parameters 0 and 1), honoured only while
    // connected.
    void SetUnitName(char const* name);
    void SetNetworkSettings(bool dhcp, ULONG ipAddress, ULONG subnetMask, ULONG gateway, bool http);
    void SetAndInformUnitName(char const* name);
    void SetAndInformNetworkSettings(bool dhcp, ULONG ipAddress, ULONG subnetMask, ULONG gateway, bool http);
    void SetAndInformIPConnectionState(eIPConnectionState state);
    void SetAndInformErrorState(bool error);
    void InitialiseValues();

    static bool IsStringADottedIPAddress(char const* text);
    // The ULONG as "a.b.c.d".
    static QString DottedText(ULONG address);

    eIPControllerManagerType GetManagerType() const { return mManagerType; }
    UBYTE GetSlotNumber() const { return mSlotNumber; }
    eIPConnectionState GetIPConnectionState() const { return mConnectionState; }
    bool GetErrorState() const { return mErrorState; }
    eSequenceState GetSequenceState() const { return mSequenceState; }
    UBYTE GetConnectCountdown() const { return mConnectCountdown; }
    // A find for the controller has gone to the registry and is not answered yet.
    bool IsFindOutstanding() const { return mFindOutstanding; }
    char const* GetUnitName() const { return mUnitName; }
    char const* GetFirmwareVersion() const { return mFirmwareVersion; }
    ULONG GetUnitTypeCode() const { return mUnitTypeCode; }
    sNetworkSettings const& GetNetworkSettings() const { return mNetworkSettings; }
    UWORD GetControllerConnectionId() const { return mControllerConnectionId; }
    UWORD GetControllerHandle() const { return mControllerHandle; }
    cIPCtlrManagerHolderBase* GetHolder() const { return mHolder; }
    cMixerConfigurationBase& GetMixerConfiguration() const { return mMixerConfiguration; }

    // The files of the firmware the unit carries for a unit type code (3, 4, 6, 8); empty
    // for any other code.
    static QString FirmwareVersionPath(ULONG unitTypeCode);
    static QString FirmwareImagePath(ULONG unitTypeCode);

protected:
    // The steps of the connection sequence.
    void AttemptToConnectToUnit();
    void ConnectToUnit();
    void StoreId(cTWNetMessage const& reply);
    void FindUnitType();
    void StoreUnitType(cTWNetMessage const& reply);
    void FindVersion();
    void StoreVersion(cTWNetMessage const& reply);
    bool OpenFirmwareBinaryFile();
    void SendFirmwareHeader();
    void SendFirmwareData();
    void FindUnitName();
    void StoreUnitName(cTWNetMessage const& reply);
    void FindNetworkSettings();
    void StoreNetworkSettings(cTWNetMessage const& reply);
    void ProcessEvent(eEventType event, cTWNetMessage const& message);

    // Sends a method to the controller's identity object with the data given.
    void SendToController(UWORD method, UBYTE const* data = nullptr, int length = 0);

    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool HasStatusRecord() const override { return false; }
    // Without a record of the derived manager's, a status request is refused (so that a scene
    // store goes on without one) and a record to apply is dropped with a trace.
    void OtherMessage(cTWNetMessage& message) override;

    void PackNetworkSettings(cRecordWriter& record) const;
    // False (with a log entry) for a record shorter than 14 bytes.
    static bool UnpackNetworkSettings(cTWNetMessage const& message, sNetworkSettings& settings, char const* owner);

    cTWNetMessage mOutgoingMessage;

    // Whether the action tick has anything to do for this manager: a controller to connect to.
    // An unconfigured slot is off the tick list, so that idle the unit's many slots cost the
    // 20 ms round nothing.
    virtual bool NeedsActionTick() const;
    // On or off the tick list as NeedsActionTick says; after anything that can change it.
    void UpdateActionTick();

private:
    bool IsAcceptedUnitType(ULONG code) const;
    void CloseFirmwareFile();

    eIPControllerManagerType mManagerType;
    UBYTE mSlotNumber;
    cMixerConfigurationBase& mMixerConfiguration;
    UWORD* mStartSentinel = nullptr;
    char* mTargetHostName = nullptr;   // TARGET_HOST_NAME_LENGTH + 1 stored bytes
    UWORD* mEndSentinel = nullptr;
    std::unique_ptr<UBYTE[]> mUnstoredCells;   // when the store refuses the cells
    cIPCtlrManagerHolderBase* mHolder;
    eIPConnectionState mConnectionState = nIPControllerMessages::IP_NOT_CONNECTED;
    UBYTE mConnectCountdown = NUMBER_OF_FRAMES_BETWEEN_CONNECT_ATTEMPTS;
    UWORD mControllerConnectionId = INVALID_CONNECTION_ID;
    UWORD mControllerHandle = INVALID_HANDLE;
    char mFirmwareVersion[VERSION_TEXT_LENGTH + 1] = {};
    char mUnitName[CONTROLLER_NAME_LENGTH + 1] = {};
    cTestDottedIPAddress* mAddressTester = nullptr;
    bool mErrorState = false;
    bool mFindOutstanding = false;
    sNetworkSettings mNetworkSettings;
    ULONG mUnitTypeCode = 0;
    std::unique_ptr<QFile> mFirmwareFile;
    ULONG mFirmwareLength = 0;
    eSequenceState mSequenceState = SEEKING_IDENTITY;
    bool mInhibit = true;
    cTickWhileBusy mTicks;   // on the tick list while NeedsActionTick
};
