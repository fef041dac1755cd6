#pragma once
// The device manager of one expander link: the message record and the messages the unit sends
// to its expanders, the handling of what comes back, the ten device slots with discovery, id
// assignment and disconnection, and the questions the link driver asks about its ports.
// The queue, id pool and awaiting-reply list live here too, with the pump that empties them
// from the link driver's hardware tick, the firmware update of a device, and the set-up and
// status reports of the devices' cards.

#include "UnitFirmware/Core/Expanders/DiscoveredVezirDevice.h"
#include "UnitFirmware/Core/Expanders/KelvastorDevice.h"
#include "UnitFirmware/Core/Expanders/TavlexPortSettings.h"
#include "UnitFirmware/Core/Mirobus/VezirProtocol.h"

#include "TWNet/Core/TWNetTypes.h"

#include <cstdint>
#include <deque>
#include <list>
#include <mutex>

class cAudioCoreDM;
class cTavlexDriverBase;

// One firmware image the unit carries for a kind of expander.
struct sKelvastorFirmware
{
    ULONG mDeviceTypeCode;
    ULONG mProductType;
    UBYTE const* mImage;
    ULONG mImageSize;
    ULONG mUpdateTimeOut;   // ms
    ULONG mStartAddress;
    UBYTE mVersionMajor;
    UBYTE mVersionMinor;
};

class cTavlexDeviceManager
{
public:
    static constexpr int SLOTS = 10;
    static constexpr UBYTE ALL_DEVICES = 0xFF;
    static constexpr UBYTE NO_MESSAGE_ID = 0xFF;
    static constexpr UBYTE POLL_COMMAND = 0xFF;
    static constexpr int WIRE_BYTES = 26;
    static constexpr UBYTE MAX_LENGTH = 24;     // bytes after byte 0
    static constexpr UBYTE MAX_TRANSFER = 25;   // bytes of one message on the link
    static constexpr size_t QUEUE_CAPACITY = 8192;
    static constexpr size_t AWAITING_CAPACITY = 16384;
    static constexpr UBYTE TAVLEX_FIRMWARE_MAJOR = 48;   // older majors speak the Prellix protocol

    enum eCommand : UBYTE {
        CMD_NONE = 0,
        CMD_SOFT_RESET = 1,
        CMD_DISCOVERY = 2,
        CMD_ASSIGN_ID = 3,
        CMD_UNUSED = 4,
        CMD_ENTER_UPDATE_MODE = 5,
        CMD_UPDATE_DATA = 6,
        CMD_SET_DEVICE_CONFIG = 7,
        CMD_GET_DEVICE_STATUS = 8,
        CMD_MIC_PRE_SETTINGS = 9,
        CMD_CHANNEL_NAMES = 10,
        CMD_REMOTE_MIIM_COMMAND = 11,
        CMD_DISCOVERY_REPLY = 12,
        CMD_ASSIGN_ID_REPLY = 13,
        CMD_CONFIRMATION = 14,
        CMD_MIIM_REPLY = 15,
        CMD_DEVICE_POKE = 16,
        CMD_DEVICE_STATUS = 17,
        CMD_CHANNEL_NAMES_CHECKSUM = 18,
        CMD_SET_MAC_ADDRESS = 19,
        CMD_SET_SRC_BYPASS = 20,
        CMD_SET_DIGITAL_OUTPUT_RATE = 21,
        CMD_CONFIGURE_LINE_OUT = 22,
        CMD_DELUXE_MIC_PRE_SETTINGS = 23,
        CMD_READ_REG_REQUEST = 24,
        CMD_READ_REG_DATA = 25,
        CMD_QV_HUB_STATUS = 26,
        CMD_LCD_DATA = 27,
        CMD_LCD_BRIGHTNESS = 28,
        CMD_GET_YK_STATUS = 29,
        CMD_WRITE_REG = 30,
        CMD_SET_IO_CARD_TYPE = 38,
        CMD_ENTER_UPDATE_MODE_48K = 39,
        CMD_INVALID = 40,
    };

    enum eDisconnectReason : int {
        LOST_LINK = 0,
        LOST_REDUNDANT_LINK = 1,
        CASCADED_DEVICE = 2,
        TIMED_OUT = 3,
        SOFT_RESET = 4,
        UPDATE_COMPLETE = 5,
        REDUNDANT_MODE_ENABLED = 6,
        LOST_QV_HUB = 7,
        LOST_LINK_ON_QV_HUB = 8,
        UPDATE_TIMED_OUT = 9,
        LOST_LINK_TO_QV_HUB = 10,
        ASSIGN_ID_TIMED_OUT = 11,
    };

    // One message: the 26 bytes as they travel on the link, then the unit's own control fields.
    struct sTavlexMessage
    {
        UBYTE mBytes[WIRE_BYTES] = {};
        UBYTE mTransmitCount = 0;
        bool mExpectsReply = false;
        bool mNeedsID = false;
        ULONG mElapsed = 0;
        UBYTE mRetriesDone = 0;
        ULONG mTimeOut = 0;
        UBYTE mRetryLimit = 0;
        // The time-out the message was built with: each send derives its wait from it, so that
        // repeated sends never wear the wait down.
        ULONG mBaseTimeOut = 0;

        UBYTE Length() const { return mBytes[0]; }
        UBYTE Destination() const { return mBytes[1]; }
        UBYTE MessageID() const { return mBytes[2]; }
        UBYTE Command() const { return mBytes[3]; }
        bool IsPoll() const { return mBytes[3] == POLL_COMMAND; }
    };
    static_assert(sizeof(UBYTE[WIRE_BYTES]) == 26, "26 wire bytes");

    explicit cTavlexDeviceManager(cAudioCoreDM* audioCore);
    virtual ~cTavlexDeviceManager();
    cTavlexDeviceManager(cTavlexDeviceManager const&) = delete;
    cTavlexDeviceManager& operator=(cTavlexDeviceManager const&) = delete;

    void SetParent(cTavlexDriverBase* driver);
    cTavlexDriverBase* GetParent() const { return mParent; }
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    void SetHubMode(bool on) { mHubMode = on; }
    bool IsHubMode() const { return mHubMode; }
    // The images the unit carries (the built-in table until this is called); without one for a
    // device kind, devices keep their firmware.
    void SetFirmwareTable(sKelvastorFirmware const* rows, int count);
    static constexpr int FIRMWARE_ROWS = 14;
    // The built-in table: its images are made the first time it is asked for.
    static sKelvastorFirmware const* KelvastorFirmware();
    sKelvastorFirmware const* GetFirmware(sKelvastorDevice const* device) const;

    static char const* GetCommandString(UBYTE command);
    static char const* GetDisconnectReasonString(int reason);

    // The messages the unit sends; each leaves with message id 0xFF, taking an id when sent.
    static sTavlexMessage MakeSoftReset(UBYTE deviceID);
    static sTavlexMessage MakeDiscovery();
    static sTavlexMessage MakeAssignID(UBYTE const macAsReceived[6], UBYTE newID);
    static sTavlexMessage MakeEnterUpdateMode(UBYTE deviceID, bool at48k);
    static sTavlexMessage MakeSetDeviceConfig(UBYTE deviceID, UBYTE reg, UBYTE value);
    static sTavlexMessage MakeGetDeviceStatus(UBYTE deviceID);
    // Tavlex mic-pre settings of a card of 12 or 8 inputs from its first port; any other width
    // is logged and gives a message carrying only the card byte.
    static sTavlexMessage MakeTavlexMicPreSettings(UBYTE deviceID, UBYTE card, UBYTE inputsPerCard, UBYTE firstPort,
                                                   sTavlexPortSettings const& ports);
    static sTavlexMessage MakeDeluxeMicPreSettings(UBYTE deviceID, UBYTE card, UBYTE port,
                                                   sTavlexPortSettings const& ports);
    static sTavlexMessage MakePrellixMicPreSettings(UBYTE prellixCard, UBYTE port, sTavlexPortSettings const& ports);
    static sTavlexMessage MakeSetSRCBypass(UBYTE deviceID, UBYTE card, UBYTE firstPair, UBYTE pairs,
                                           sTavlexPortSettings const& ports);
    static sTavlexMessage MakeSetDigitalOutputRate(UBYTE deviceID, UBYTE card, UBYTE firstPair, UBYTE pairs,
                                                   sTavlexPortSettings const& ports);
    static sTavlexMessage MakeConfigureLineOut(UBYTE deviceID, UBYTE card);
    static sTavlexMessage MakeSetIOCardType(UBYTE deviceID, UBYTE value);
    // Update Data: a chunk of up to 16 image bytes for a device address, or the final message.
    static sTavlexMessage MakeUpdateData(UBYTE deviceID, ULONG address, UBYTE const* chunk, int count);
    static sTavlexMessage MakeUpdateFinal(UBYTE deviceID);
    // The phantom-power and pad byte of four ports; ports outside the tables read as off.
    static UBYTE GetTavlexPPAndPad(sTavlexPortSettings const& ports, int a, int b, int c, int d);

    // Queue, id pool and the requests waiting for a reply.
    void AddMessageToQueue(sTavlexMessage& message, bool front);
    UBYTE TakeMessageID();
    void ReturnMessageID(UBYTE id);
    size_t QueueSize() const;
    std::deque<sTavlexMessage> QueuedMessages() const;
    // Takes the head of the queue; false when the queue is empty.
    bool TakeQueuedMessage(sTavlexMessage& out);
    size_t FreeMessageIDs() const;
    // A sent message that expects a reply starts waiting for it; false when the list is full.
    bool AddAwaitingReply(sTavlexMessage const& sent);
    std::list<sTavlexMessage> AwaitingReply() const;

    // The pump, run from the link driver's hardware tick: once with tick, then again while it
    // answers that it made a transaction.
    bool SetupUSBMessageIfRequired(bool tick);
    // Card messages built from the driver's current port settings for the device owning the port.
    void AddTavlexMicPreMessage(UBYTE port);
    void AddPrellixMicPreMessage(UBYTE port);
    void AddSRCBypassMessage(UBYTE port);
    void AddDigitalOutputSampleRateMessage(UBYTE port);
    void AddLineOutMessage(UBYTE port);
    void AddOrReplaceCardMessage(sTavlexMessage& message, bool front);
    void ConfigureNewCard(UBYTE slot, UBYTE card, UBYTE kind);
    static char const* GetCardKindString(UBYTE kind);

    // Firmware update of one device at a time.
    void AddEnterUpdateMessage(UBYTE slot, bool at48k);
    void AddUpdateDataMessage(bool front);
    void CancelUpdate();
    // The status object has published a slot's completed update.
    void ResetUpdateState(UBYTE slot);
    ULONG GetUpdatePhase() const { return mUpdatePhase; }
    UBYTE GetUpdateSlot() const { return mUpdateSlot; }
    ULONG GetUpdateRemaining() const { return mUpdateRemaining; }
    ULONG GetPollInterval() const { return mPollInterval; }

    // Reports from the devices and from another master on the link, each a received message.
    virtual void ProcessDeviceStatus(sTavlexMessage const& message);
    virtual void ProcessQVHubStatus(sTavlexMessage const& message);
    virtual void ProcessYKStatus(sTavlexMessage const& message);
    virtual void ProcessDiscoveryCommand(sTavlexMessage const& message);

    // A message read from the link: count bytes from byte 0 on.
    void ProcessTavlexReturnBytes(UBYTE const* bytes, int count);

    // Slots and ports.
    sDiscoveredVezirDevice const* GetDeviceForInputPortNumber(UBYTE port) const;
    sDiscoveredVezirDevice const* GetDeviceForOutputPortNumber(UBYTE port) const;
    UBYTE GetStartInputPortNumberForDeviceID(UBYTE slot) const;
    UBYTE GetStartOutputPortNumberForDeviceID(UBYTE slot) const;
    sDiscoveredVezirDevice GetDeviceDetails(UBYTE slot) const;
    bool GetDevicePresent(UBYTE slot) const;
    bool AreAnyDevicesPresent() const;
    bool IsDE4816Present() const;
    static UBYTE GetNumberOfInputsPerCard(uint32_t productType);
    bool IsDigitalInput(UBYTE port) const;
    bool IsAnalogueInput(UBYTE port) const;
    bool PortHasDigitalAssistance(UBYTE port) const;
    bool IsDeluxeMicPre(UBYTE port) const;
    UBYTE GetPrellixCardNumber(UBYTE port) const;
    bool NewPrellixDeviceAllowed() const;
    bool NewTavlexDeviceAllowed() const;

    void LinkDown();
    void DisconnectDevice(int slot, eDisconnectReason reason);
    void LoadOfflineTavlexDevice(UBYTE slot);

    uint64_t GetRecentMAC(int entry) const { return (entry >= 0 && entry < SLOTS) ? mRecentMACs[entry] : 0; }
    bool IsUpdateRunning() const { return mUpdatePhase != 0; }
    bool IsUpdateCompleteMarked(UBYTE slot) const { return slot < SLOTS && mUpdateComplete[slot]; }

    // Sends a newly present device its card settings (and a Prellix rack its registers).
    // The driver must not hold its settings lock when it calls the Add...Message functions:
    // they copy the settings, and the pump asks for them while it holds the queue lock.
    virtual void SetupDeviceAtPosition(UBYTE slot);

protected:
    virtual void HandleUpdateConfirmation(sTavlexMessage const& request, sTavlexMessage const& reply);

    // The failure actions of an update; why tells the trace what ended it.
    void UpdateFailed(char const* why);
    // Start ports of a device in a slot; false when its ports would pass the driver's tables.
    bool SetPortNumbers(sDiscoveredVezirDevice& device, UBYTE slot) const;

    sDiscoveredVezirDevice mSlots[SLOTS];
    uint64_t mRecentMACs[SLOTS] = {};
    bool mUpdateComplete[SLOTS] = {};
    bool mHubMode = false;
    ULONG mUpdatePhase = 0;   // 0 idle, 1 entering, 2 data, 3 final
    UBYTE mUpdateSlot = 0;
    ULONG mPollInterval = 5;
    ULONG mUpdateTimer = 0;     // ms since the update began, counted by the tick
    ULONG mUpdateTimeOut = 0;   // ms
    UBYTE const* mUpdateImage = nullptr;
    ULONG mUpdateSize = 0;
    ULONG mUpdateStartAddress = 0;
    ULONG mUpdateRemaining = 0;
    bool mFinalSent = false;    // the final message is out; the update ends with its confirmation

private:
    void HandleDiscoveryReply(sTavlexMessage const& m);
    void TickPart();
    bool Transaction();
    void HandlePollReply(UBYTE reply);
    void WalkAwaitingReply();
    void OnceASecond();
    void SuperviseLinks();
    void StartPendingUpdate();
    void SendUpdateFinal();
    bool IsUpdateMessageInFlight() const;
    // Stops the retries of waiting requests to the destination with the command (any when
    // negative) and, when card is not negative, that byte 4.
    void CancelWaiting(int command, UBYTE destination, int card);
    void QueueSetDeviceConfig(UBYTE deviceID, UBYTE reg, UBYTE value);
    sTavlexPortSettings PortSettings() const;
    bool IsStatusSlot(UBYTE slot, char const* what) const;
    void HandleConfirmation(sTavlexMessage const& request, sTavlexMessage const& reply);
    void ConfirmAssignID(UBYTE slot);
    bool IsPortUp(UBYTE port) const;
    bool IsLinkPortUp(UBYTE port) const;
    void MarkChanged(UBYTE slot);
    UBYTE CardKindOfInputPort(sDiscoveredVezirDevice const& device, UBYTE port) const;

    cAudioCoreDM* mAudioCore;
    cTavlexDriverBase* mParent = nullptr;
    sKelvastorFirmware const* mFirmware = nullptr;
    int mFirmwareRows = 0;
    bool mBuiltInFirmware = true;

    ULONG mSecondCounter = 1;
    ULONG mPollCounter = 0;
    ULONG mStatusCounter = 0;
    UBYTE mStatusSlot = 0;
    ULONG mBytesSent = 0;
    ULONG mConsecutiveTransactions = 0;
    UBYTE mWaitingLength = 0;
    bool mExpectBody = false;
    bool mPollAgain = false;
    bool mReadError = false;
    UBYTE mFrontInsertions = 0;

    std::deque<sTavlexMessage> mTavlexMessageQueue;
    std::list<sTavlexMessage> mTavlexMessagesAwaitingReply;
    std::deque<UBYTE> mMessageIDs;
    // Taken in this order: queue, transfer, id pool, awaiting list; the front-insertion count
    // on its own. The queue lock also keeps the slot records steady for the message thread.
    mutable std::recursive_mutex mQueueMutex;
    mutable std::recursive_mutex mTransferMutex;
    mutable std::recursive_mutex mAwaitingMutex;
    mutable std::recursive_mutex mIDMutex;
    mutable std::recursive_mutex mFrontMutex;
};
