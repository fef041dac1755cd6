/*
 * Lets a page adjust the metering repeater's attack, decay and peak hold, and choose a channel
 * whose meters serve as the example. Parameters go through a hub on the repeater, while the two
 * reset commands are sent as messages to the address that the seek reports in FoundObject. The
 * example is held as an input or a zone pointer; choosing one clears the other. Picker cells carry
 * the channel index and type that gridItemChosen takes back.
 */
#include "SystemManager/ProcessingPages/MeteringBallisticsBackend.h"

#include "Common/MeteringRepeater.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>

namespace
{
constexpr int INPUT_COLUMNS = 8;
constexpr int CELL_WIDTH = 100;
constexpr int CELL_HEIGHT = 30;
} // namespace

cMeteringBallisticsBackend::cMeteringBallisticsBackend(cSystemManager& systemManager)
    : cSeekObject("SM MeterBallistics SeekObject", 0, false, 0), mSystemManager(systemManager)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    cSyscallMessagesPollLocker lock;
    SeekObject(METERING_REPEATER_APP_NAME);
    mHub = new cParamHub("SM MeterBallistics Hub", METERING_REPEATER_APP_NAME, HUB_PARAMETERS);
    mAttack = mHub->CCDriverForParam(ATTACK, ATTACK_MIN, ATTACK_MAX, false, false);
    mDecay = mHub->CCDriverForParam(DECAY, DECAY_MIN, DECAY_MAX, false, false);
    mPeakHold = mHub->CCDriverForParam(PEAK_HOLD, PEAK_HOLD_MIN, PEAK_HOLD_MAX, false, true);
    // The first input is the example until the user picks another channel.
    mExampleInput = systemManager.inputChannelBackend(0);
    connect(&systemManager, &cSystemManager::numberOfZonesChanged, this,
            &cMeteringBallisticsBackend::numberOfZonesChanged);
}

cMeteringBallisticsBackend::~cMeteringBallisticsBackend()
{
    cSyscallMessagesPollLocker lock;
    // After UnregisterAndDeleteLater the hub has already been given up, so it is released here
    // only when the object is deleted directly.
    if (!mRetired)
        mHub->UnregisterAndDeleteLater();
    Unregister();
}

QObject* cMeteringBallisticsBackend::attackDriverObject() const { return mAttack; }
QObject* cMeteringBallisticsBackend::decayDriverObject() const { return mDecay; }
QObject* cMeteringBallisticsBackend::peakHoldDriverObject() const { return mPeakHold; }

// The input wins if set; the result is null when neither pointer is.
QObject* cMeteringBallisticsBackend::exampleChannelBackend() const
{
    if (mExampleInput)
        return mExampleInput;
    return mExampleZone;
}

bool cMeteringBallisticsBackend::RepeaterFound() const
{
    cSyscallMessagesPollLocker lock;
    // Both ids must be known; 0xFFFF in either one means the repeater has no usable address yet.
    return mRepeaterConnection != 0xFFFF && mRepeaterHandle != 0xFFFF;
}

void cMeteringBallisticsBackend::FoundObject(char const*, UWORD connectionId, UWORD handle)
{
    mRepeaterConnection = connectionId;
    mRepeaterHandle = handle;
}

// A command given before the repeater is found, or after retirement, is dropped and not queued, so
// it has no later effect. Check and send share one hold of the lock.
void cMeteringBallisticsBackend::SendToRepeater(UWORD method)
{
    cSyscallMessagesPollLocker lock;
    if (mRetired || mRepeaterConnection == 0xFFFF || mRepeaterHandle == 0xFFFF)
        return;
    cTWNetMessage message;
    message.mConnectionId = mRepeaterConnection;
    message.mDestination = mRepeaterHandle;
    message.mSource = GetHandle();
    message.mMethod = method;
    SyscallSendMessage(message);
}

void cMeteringBallisticsBackend::peakHoldReset() { SendToRepeater(PEAK_RESET); }

void cMeteringBallisticsBackend::reset() { SendToRepeater(M_ALL_COPY_DEFAULT_TO_CURRENT_STORE); }

cGridSelectionTabsBackend* cMeteringBallisticsBackend::createMeterSourceSelection()
{
    cGridSelectionPicker::sOptions options;
    cGridSelectionPicker picker(0, cGridSelectionTabsBackend::SINGLE_SELECTION, QStringLiteral("Select meter source"),
                                this, options);
    // One routine fills both tabs: the lookup returns the common strip base class, and count, type
    // and current example come from the caller.
    auto addChannels = [&picker](QString const& title, int count, int type, auto lookup, QObject const* example) {
        picker.AddTab(title, INPUT_COLUMNS, CELL_WIDTH, CELL_HEIGHT);
        for (int c = 0; c < count; ++c) {
            cChannelStripBackend const* strip = lookup(c);
            if (strip && strip->isStereoRHS()) {
                // The right half of a stereo pair gets a blank cell instead of none, so later
                // channels keep their places in the rows of eight.
                picker.AddCell(QString(), false, true, false, c, type, false);
                continue;
            }
            // Without the null test, a missing strip would equal a null example and be highlighted
            // whenever the example is of the other kind.
            bool const chosen = strip && strip == example;
            picker.AddCell(strip ? strip->numberedName() : QString::number(c + 1), chosen, true, false, c, type, true,
                           cGridSelectionPicker::DEFAULT_MINIMUM_PIXEL_SIZE);
        }
    };
    addChannels(QStringLiteral("Inputs"), mSystemManager.unitNumberOfInputs(), CHANNEL_INPUT,
                [this](int c) -> cChannelStripBackend const* { return mSystemManager.inputChannelBackend(c); },
                mExampleInput);
    addChannels(QStringLiteral("Zones"), mSystemManager.numberOfZones(), CHANNEL_ZONE,
                [this](int c) -> cChannelStripBackend const* { return mSystemManager.zoneChannelBackend(c); },
                mExampleZone);
    return picker.Finish();
}

// Any type other than CHANNEL_INPUT is looked up as a zone. The members change only after a
// channel was found, so a refused choice leaves the current example in place.
void cMeteringBallisticsBackend::gridItemChosen(int, int ChannelIndex, int ChannelType)
{
    cInputChannelBackend* input = nullptr;
    cZoneChannelBackend* zone = nullptr;
    if (ChannelType == CHANNEL_INPUT)
        input = mSystemManager.inputChannelBackend(ChannelIndex);
    else if (ChannelIndex < mSystemManager.numberOfZones())
        zone = mSystemManager.zoneChannelBackend(ChannelIndex);
    if (!input && !zone) {
        TRACE_ERR("Meter source %d of type %d: the unit has no such channel; ignored", ChannelIndex, ChannelType);
        return;
    }
    mExampleInput = input;
    mExampleZone = zone;
    emit exampleChannelBackendChanged();
}

// Replaces an example zone that the new count no longer covers. Numbers are zero-based: with four
// zones, number 3 stays and number 4 falls back to the first input.
void cMeteringBallisticsBackend::numberOfZonesChanged()
{
    if (!mExampleZone || mExampleZone->channelNumber() < mSystemManager.numberOfZones())
        return;
    mExampleZone = nullptr;
    mExampleInput = mSystemManager.inputChannelBackend(0);
    emit exampleChannelBackendChanged();
}

void cMeteringBallisticsBackend::UnregisterAndDeleteLater()
{
    cSyscallMessagesPollLocker lock;
    if (!mRetired) {
        // Set before the deferred delete, so that SendToRepeater sends nothing while the object
        // waits for deletion and the destructor leaves the hub alone.
        mRetired = true;
        mHub->UnregisterAndDeleteLater();
    }
    Unregister();
    deleteLater();
}
