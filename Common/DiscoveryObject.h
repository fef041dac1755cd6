#pragma once
// Learns what a unit is before anything is built for it: finds the unit's identification
// object ("Box Identification"), asks it a fixed series of questions (type and firmware,
// name, network settings, processor version, DIP switches, expansion module, IP and MAC
// address, boot status), keeps the answers and reports once, through InitialEnquiryComplete,
// that the enquiry is over. It also sends the four commands that change the unit's identity.
//
// The series is a state table of 11 states by 3 events (successful reply, failed reply,
// retry timer). Beyond the table:
//  - only replies from the registry (to the find) or from the found box are taken;
//  - every reply is checked against its layout before it is read; a short one is logged
//    and ignored;
//  - a question asked again after a failed reply goes out on the next action tick, so a
//    unit that keeps failing is asked at most once per tick;
//  - the whole enquiry has a time limit (in action ticks, running from construction, paced
//    resends included). When it lapses the enquiry ends as "not found", so the owner reports
//    "Unable to connect to %1 (Timed out)", the same as when the box is never found.
#include "Common/FileLocations.h"
#include "TWNet/Core/NetObject.h"

#include <QObject>
#include <QString>

constexpr char const* BOX_IDENTIFICATION_OBJECT_NAME = "Box Identification";
constexpr char const* DISCOVERY_OBJECT_NAME = "SM Discovery Object";
constexpr int DEFAULT_MAX_NUMBER_OF_DISCOVERY_RETRIES = 12;
constexpr UWORD DISCOVERY_RETRY_TICKS = 125;   // 2.5 s at 20 ms a tick
constexpr int NETWORK_SETTINGS_BLOCK_LENGTH = 81;
constexpr int NETWORK_SETTINGS_FIELD_WIDTH = 16;
constexpr int UNIT_NAME_MESSAGE_LENGTH = 17;
constexpr int IP_AND_MAC_REPLY_LENGTH = 33;
constexpr int EXPANSION_MODULE_UNKNOWN = 63;
constexpr int BOOT_STATUS_UNKNOWN = 6;

// "Unable to connect to %1 (Timed out)" for the unit.
QString UnableToConnectTimedOutText(QString const& unit);

class cDiscoveryObjectBase : public cNetObject
{
public:
    enum eMethod : UWORD {
        METHOD_UNIT_TYPE = 256,
        METHOD_BOOT_STATUS = 257,
        METHOD_UNIT_NAME = 259,
        METHOD_SET_UNIT_NAME = 260,
        METHOD_NETWORK_SETTINGS = 261,
        METHOD_SET_NETWORK_SETTINGS = 262,
        METHOD_LPC_VERSION = 263,
        METHOD_SYNC_FILE_SYSTEM = 264,
        METHOD_DIP_SWITCHES = 265,
        METHOD_REBOOT = 266,
        METHOD_EXPANSION_MODULE_TYPE = 267,
        METHOD_IP_AND_MAC = 268,
    };
    enum eState {
        STATE_FINDING_BOX = 0,
        STATE_WAITING_TO_RETRY = 1,
        STATE_ASKED_TYPE = 2,
        STATE_ASKED_NAME = 3,
        STATE_ASKED_NETWORK_SETTINGS = 4,
        STATE_ASKED_LPC_VERSION = 5,
        STATE_ASKED_DIP_SWITCHES = 6,
        STATE_ASKED_EXPANSION_MODULE = 7,
        STATE_ASKED_IP_AND_MAC = 8,
        STATE_ASKED_BOOT_STATUS = 9,
        STATE_FINISHED = 10,
        NUMBER_OF_STATES = 11,
    };
    enum eEvent { EVENT_REPLY_OK = 0, EVENT_REPLY_FAIL = 1, EVENT_RETRY = 2, NUMBER_OF_EVENTS = 3 };
    struct sTransition {
        int nextState;
        int action;
    };
    static sTransition const FSM[NUMBER_OF_STATES][NUMBER_OF_EVENTS];

    // Sends the first find at once.
    cDiscoveryObjectBase(char const* name, char const* unitName, char const* identificationObjectName,
                         UWORD numberOfParameters, UBYTE maxAttempts);
    ~cDiscoveryObjectBase() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    virtual void InitialEnquiryComplete() {}

    // Time limit of the whole enquiry in action ticks; by default twice the find phase
    // (maximum attempts x 125 ticks x 2, one minute for 12 attempts). 0 switches it off.
    void SetEnquiryTimeLimit(u32 ticks) { mEnquiryTimeLimit = ticks; }
    u32 GetEnquiryTimeLimit() const { return mEnquiryTimeLimit; }

    // Commands that change the unit (any thread; they only send).
    void FindVBBoxIdentification();
    void SetUnitName(char const* name);
    void SetNetworkSettings(bool DHCP, char const* IP, char const* Subnet, char const* Gateway, char const* DNS1,
                            char const* DNS2);
    void RequestSyncFS();
    void RequestReboot();

    // What the enquiry learnt.
    int GetState() const { return mState; }
    bool IsBoxFound() const { return mBoxFound; }
    bool EnquiryTimedOut() const { return mTimedOut; }
    bool EnquiryCompleted() const { return mCompleteCalled; }
    UWORD GetBoxConnectionId() const { return mBoxConnectionId; }
    UWORD GetBoxHandle() const { return mBoxHandle; }
    UBYTE GetAttemptsMade() const { return mAttemptsMade; }
    UBYTE GetMaxAttempts() const { return mMaxAttempts; }
    u32 GetResendsMade() const { return mResendsMade; }
    char const* GetUnitPrefix() const { return mUnitPrefix; }
    UBYTE GetFirmwareMajor() const { return mFirmwareMajor; }
    UBYTE GetFirmwareMinor() const { return mFirmwareMinor; }
    UBYTE GetFirmwarePatch() const { return mFirmwarePatch; }
    char GetVersionLetter() const { return mVersionLetter; }
    bool HasVersionLetter() const { return mVersionLetterFlag; }
    char const* GetUnitTypeText() const { return mUnitTypeText; }
    nZRXUnitType::eZRXUnitType GetUnitType() const { return mUnitType; }
    char const* GetVersionText() const { return mVersionText; }
    UBYTE GetNumberOfInputs() const { return mNumberOfInputs; }
    UBYTE GetNumberOfMixes() const { return mNumberOfMixes; }
    UBYTE GetNumberOfLocalOutputs() const { return mNumberOfLocalOutputs; }
    UBYTE GetNumberOfMicPres() const { return mNumberOfMicPres; }
    UBYTE GetNumberOfPlaybackSlots() const { return mNumberOfPlaybackSlots; }
    char const* GetUnitName() const { return mUnitName; }
    bool GetDHCP() const { return mDHCP; }
    char const* GetIPAddress() const { return mIPAddress; }
    char const* GetSubnetMask() const { return mSubnetMask; }
    char const* GetGateway() const { return mGateway; }
    char const* GetDNS1() const { return mDNS1; }
    char const* GetDNS2() const { return mDNS2; }
    char const* GetLPCVersion() const { return mLPCVersion; }
    bool GetDIPSwitch(int n) const { return n >= 1 && n <= 6 && mDIPSwitches[n - 1]; }   // switch 1..6
    int GetExpansionModuleType() const { return mExpansionModuleType; }
    char const* GetActualIPAddress() const { return mActualIPAddress; }
    char const* GetMACAddress() const { return mMACAddress; }
    int GetBootStatus() const { return mBootStatus; }

protected:
    void FindUnitType();
    void FindUnitName();
    void FindNetworkSettings();
    void FindBootStatus();
    void FindLPCVersion();
    void FindDIPSwitchSettings();
    void FindExpansionModuleType();
    void FindIPAndMACAddresses();
    void CheckFirmwareVersion();

    void StoreVBBoxId(cTWNetMessage const& reply);
    void StoreUnitType(cTWNetMessage const& reply);
    void StoreUnitName(cTWNetMessage const& reply);
    void StoreNetworkSettings(cTWNetMessage const& reply);
    void StoreBootStatus(cTWNetMessage const& reply);
    void StoreLPCVersion(cTWNetMessage const& reply);
    void StoreDIPSwitchSettings(cTWNetMessage const& reply);
    void StoreExpansionModuleType(cTWNetMessage const& reply);
    void StoreIPAndMACAddresses(cTWNetMessage const& reply);
    void CreateAssignmentsAfterStoreBootStatus();

private:
    void ProcessEvent(int event, cTWNetMessage const& message);
    void RunAction(int action, cTWNetMessage const& message);
    void SendToBox(UWORD method);
    // Addresses the message to the box from this object and sends it.
    void SendToBox(cTWNetMessage& message, UWORD method);
    void ScheduleResend(UWORD method);
    bool IsFromExpectedPeer(cTWNetMessage const& message) const;
    bool ReplyLongEnough(cTWNetMessage const& reply) const;
    bool OldFirmwareWithoutIPAndMAC() const;
    void FeedMadeUpReply(UBYTE const* data, UWORD length);
    void Finish();

    char mUnitPrefix[MAX_OBJECT_NAME_LENGTH + 2] = {0};
    char mIdentificationObjectName[MAX_OBJECT_NAME_LENGTH + 1] = {0};
    UBYTE mMaxAttempts;
    UBYTE mAttemptsMade = 1;
    UWORD mRetryCountdown = DISCOVERY_RETRY_TICKS;
    int mState = STATE_FINDING_BOX;
    UWORD mBoxConnectionId = INVALID_CONNECTION_ID;
    UWORD mBoxHandle = INVALID_HANDLE;
    bool mBoxFound = false;
    UBYTE mFirmwareMajor = 0;
    UBYTE mFirmwareMinor = 0;
    UBYTE mFirmwarePatch = 0;
    char mVersionLetter = ' ';
    bool mVersionLetterFlag = false;
    char mUnitTypeText[64] = {0};
    nZRXUnitType::eZRXUnitType mUnitType = nZRXUnitType::NUMBER_OF_ZRX_UNIT_TYPES;
    char mVersionText[64] = {0};
    UBYTE mNumberOfInputs = 0;
    UBYTE mNumberOfMixes = 0;
    UBYTE mNumberOfLocalOutputs = 0;
    UBYTE mNumberOfMicPres = 0;
    UBYTE mNumberOfPlaybackSlots = 0;
    char mUnitName[17] = {0};
    bool mDHCP = false;
    char mIPAddress[NETWORK_SETTINGS_FIELD_WIDTH] = {0};
    char mSubnetMask[NETWORK_SETTINGS_FIELD_WIDTH] = {0};
    char mGateway[NETWORK_SETTINGS_FIELD_WIDTH] = {0};
    char mDNS1[NETWORK_SETTINGS_FIELD_WIDTH] = {0};
    char mDNS2[NETWORK_SETTINGS_FIELD_WIDTH] = {0};
    char mLPCVersion[32] = {0};
    bool mDIPSwitches[6] = {false, false, false, false, false, false};
    int mExpansionModuleType = EXPANSION_MODULE_UNKNOWN;
    char mActualIPAddress[16] = {0};
    char mMACAddress[18] = {0};
    int mBootStatus = BOOT_STATUS_UNKNOWN;

    cTWNetMessage mRequest;
    UWORD mPendingResend = 0;   // method to ask again on the next tick, 0 for none
    u32 mResendsMade = 0;
    u32 mTicksElapsed = 0;
    u32 mEnquiryTimeLimit;
    bool mTimedOut = false;
    bool mCompleteCalled = false;
};

// The application's identification object for one connection: "SM Discovery Object",
// asking the unit's "Box Identification"; reports the end of the enquiry as a Qt signal
// (emitted on the message-poll thread, so connections to GUI objects are queued).
class cDiscoveryObject : public QObject, public cDiscoveryObjectBase
{
    Q_OBJECT
public:
    // retries below 1 give DEFAULT_MAX_NUMBER_OF_DISCOVERY_RETRIES. The enquiry starts at once;
    // build it under the message-poll lock. Another name lets a second enquiry run beside the
    // connection's own (the firmware updater's).
    cDiscoveryObject(QString unitPath, int retries, char const* name = DISCOVERY_OBJECT_NAME);
    ~cDiscoveryObject() override;

    void InitialEnquiryComplete() override;
    void UnregisterAndDeleteLater();

    QString GetUnitPath() const { return mUnitPath; }
    // After the enquiry: empty when it succeeded, else "Unable to connect to %1 (Timed out)"
    // with the unit path (the box not found, or the enquiry out of time).
    QString EnquiryFailureText() const;

signals:
    void InitialEnquiryCompleteSignal();

private:
    QString mUnitPath;
};
