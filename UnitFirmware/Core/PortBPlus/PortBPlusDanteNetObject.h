#pragma once
// "Port B Dante": the Dante card's module version, the remote mic pres of up to 128 channels
// and the internal network bridge. Mic-pre settings from the application are marked for the
// driver, which sends one changed channel to the module per hardware tick; the module's own
// reports are taken on the action tick and passed on, and its channel status becomes the
// socket type of the slot's inputs. Each mic pre is linked to the slot's analogue input of
// the same number.
//
// Parameters: 0x1000 version text (not settable); 0x1001 + c gain word of channel c;
// 0x1081 + c pad; 0x1101 + c phantom power; 0x1181 internal network bridge (stored). The
// mic-pre settings start at their defaults at every start-up.

#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

#include <mutex>
#include <string>

class cEthernetSwitchSetup;
class cNonVolatileStorageManager;
class cPortBPlusDante;
class cPortBSocketType;
struct sDanteSPIMessage;

class cPortBPlusDanteNetObject : public cProcessingObject
{
public:
    static constexpr UWORD MAX_CHANNELS = 128;
    static constexpr UWORD NUMBER_OF_PARAMETERS = 386;
    static constexpr UWORD SENTINEL_BEGINNING = 61935;   // 0xF1EF
    static constexpr UWORD SENTINEL_END = 41459;         // 0xA1F3
    static constexpr UWORD DEFAULT_GAIN_WORD = 0x8500;

    enum eParameter : UWORD {
        VERSION_TEXT = 0,
        GAIN_BASE = 1,
        PAD_BASE = 0x81,
        PHANTOM_POWER_BASE = 0x101,
        INTERNAL_NETWORK_BRIDGE = 0x181,
    };
    // Parameters of the slot's analogue inputs that the mic pres are linked to.
    static constexpr UWORD INPUT_GAIN_METHOD = 0x1001;
    static constexpr UWORD INPUT_PHANTOM_POWER_METHOD = 0x1003;
    static constexpr UWORD INPUT_PAD_METHOD = 0x1004;

    cPortBPlusDanteNetObject(char const* name, cPortBPlusDante* driver, cPortBSocketType* socketType,
                             char const* inputNameFormat, cNonVolatileStorageManager& storage,
                             cEthernetSwitchSetup* ethernetSwitch, UWORD channels);
    ~cPortBPlusDanteNetObject() override;

    void CreateAssignments(char const* format, UWORD count);
    void ActionTick() override;
    void MixPreRxed(sDanteSPIMessage const& frame);
    void ChannelStatusRxed(sDanteSPIMessage const& frame);
    void VersionRecieved(sDanteSPIMessage const& frame);

    // The mic-pre table, under GetMutex() when read from another thread.
    std::recursive_mutex& GetMutex() const { return mMutex; }
    UWORD GetGainWord(UWORD channel) const { return channel < MAX_CHANNELS ? mGain[channel] : 0; }
    bool GetPad(UWORD channel) const { return channel < MAX_CHANNELS && mPad[channel]; }
    bool GetPhantomPower(UWORD channel) const { return channel < MAX_CHANNELS && mPhantomPower[channel]; }
    bool IsTableChanged() const { return mTableChanged; }
    bool IsChannelChanged(UWORD channel) const { return channel < MAX_CHANNELS && mChanged[channel]; }
    // Clears and answers the lowest channel marked changed; -1 (and the table no longer
    // marked) when none is.
    int TakeLowestChangedChannel();
    bool IsChannelPresent(UWORD channel) const { return channel < MAX_CHANNELS && mPresent[channel]; }
    std::string GetVersionText() const { return mVersionText; }
    bool GetInternalNetworkBridge() const { return *mBridge != 0; }
    UWORD GetNumberOfChannels() const { return mChannels; }
    cStoredCells const& GetCells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool HasStatusRecord() const override { return false; }
    void OtherMessage(cTWNetMessage& message) override;

private:
    void ApplyBridge();

    cPortBPlusDante* mDriver;
    cPortBSocketType* mSocketType;
    cEthernetSwitchSetup* mEthernetSwitch;
    UWORD mChannels;
    cStoredCells mCells;
    UBYTE* mBridge;
    mutable std::recursive_mutex mMutex;
    UWORD mGain[MAX_CHANNELS];
    bool mPad[MAX_CHANNELS] = {};
    bool mPhantomPower[MAX_CHANNELS] = {};
    bool mChanged[MAX_CHANNELS] = {};
    bool mTableChanged = false;
    bool mPresent[MAX_CHANNELS] = {};
    std::string mVersionText;
};
