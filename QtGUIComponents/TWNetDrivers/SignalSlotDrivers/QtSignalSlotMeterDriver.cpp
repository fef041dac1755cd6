/*
 * Takes level and peak readings from the message-poll thread, keeps the latest pair in atomics for
 * the getters and queues each change for the driver's own thread. NewMeterValueLog filters out
 * readings that change nothing, TakeHandOver collects the queue and EmitChange sends the signals.
 * The display range affects just the conversion to positions, not the stored gains. Attack and
 * decay steps are kept in the driver as well as in the network object, so they can be set before a
 * name is given.
 */
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"
#include "TWNet/Core/Syscall.h"

cQtSignalSlotMeterDriver::cQtSignalSlotMeterDriver(char const* name, GAIN bottom, GAIN top, GAIN attackStep,
                                                   GAIN decayStep, bool startAtZero, eBallisticsSetting ballisticsSetting,
                                                   QObject* parent)
    : QObject(parent), cMeterDisplayDriverBase(nullptr, attackStep, decayStep, false, 0),
      mLevel(startAtZero ? 0 : METER_OFF), mPeak(startAtZero ? 0 : METER_OFF), mBottom(bottom), mTop(top),
      mNoBallistics(ballisticsSetting == NO_BALLISTICS)
{
    nQtDriverSupport::RegisterDriverMetaTypes();
    if (name)
        setNetObjectName(QString::fromLocal8Bit(name));
}

cQtSignalSlotMeterDriver::cQtSignalSlotMeterDriver(QObject* parent, char const* name, GAIN bottom, GAIN top,
                                                   GAIN attackStep, GAIN decayStep, bool startAtZero,
                                                   eBallisticsSetting ballisticsSetting)
    : cQtSignalSlotMeterDriver(name, bottom, top, attackStep, decayStep, startAtZero, ballisticsSetting, parent)
{
}

cQtSignalSlotMeterDriver::~cQtSignalSlotMeterDriver() { DestroyDriver(); }

void cQtSignalSlotMeterDriver::setNetObjectName(QString const& name)
{
    if (!nQtDriverSupport::PrepareForNewName(*this, name))
        return;
    QByteArray const registryName = nQtDriverSupport::RegistryName(name);
    {
        cSyscallMessagesPollLocker lock;
        // The driver's current steps are passed on, so steps set while there was no object, or
        // under an earlier name, apply to the new one.
        mAudioObject = new cMeterNet(registryName.constData(), this, mAttackStep, mDecayStep, false, 0);
    }
    emit netObjectNameChanged();
}

QString cQtSignalSlotMeterDriver::netObjectName() const { return nQtDriverSupport::NetObjectName(*this); }

void cQtSignalSlotMeterDriver::DestroyDriver() { nQtDriverSupport::ReleaseNetObject(*this); }

void cQtSignalSlotMeterDriver::Link(char const* path, UWORD parameter, UBYTE remove)
{
    if (!mAudioObject)
        return;
    // The flag picks the input for removal too, so a link made under one setting of noBallistics
    // has to be removed under the same setting to address the same input.
    if (char const* own = AudioObjectNameForLink("Link"))
        QueueLink(path, parameter, own, mNoBallistics ? LEVEL_NO_BALLISTICS_PARAMETER : LEVEL_PARAMETER, false,
                  remove != 0, false);
}

float cQtSignalSlotMeterDriver::PositionOf(GAIN level) const
{
    int const bottom = GetBottomOfMeter();
    int const top = GetTopOfMeter();
    // Counted in 32 bits: a range wider than 128 dB does not fit a signed 16-bit span.
    int const span = top - bottom;
    // Covers an empty or reversed range and keeps the division below from dividing by zero.
    if (span <= 0)
        return 0.0f;
    int clamped = level;
    if (clamped < bottom)
        clamped = bottom;
    if (clamped > top)
        clamped = top;
    // With the range -15360 to 0, a level of -7680 gives 7680 / 15360 = 0.5.
    return static_cast<float>(clamped - bottom) / static_cast<float>(span);
}

void cQtSignalSlotMeterDriver::SetGainReductionMeter()
{
    // The flag has to be set first, because Reading checks it: only then do a stored level and
    // peak of METER_OFF turn into 0.
    mGainReduction.store(true, std::memory_order_relaxed);
    mLevel.store(Reading(GetGainValue()), std::memory_order_relaxed);
    mPeak.store(Reading(GetGainPeak()), std::memory_order_relaxed);
}

void cQtSignalSlotMeterDriver::NewMeterValueLog(GAIN level, GAIN peak)
{
    level = Reading(level);
    peak = Reading(peak);
    // The shown peak is never below the level, even if the network object hands over a lower one.
    GAIN const shownPeak = peak > level ? peak : level;
    // The comparison runs against the stored values, so it has to come before the stores below.
    // The position is worked out now, with the range in force when the level arrived.
    sChange const change{level, shownPeak, PositionOf(level), level != GetGainValue(), shownPeak != GetGainPeak()};
    if (!change.levelChanged && !change.peakChanged)
        return;
    if (change.levelChanged)
        mLevel.store(level, std::memory_order_relaxed);
    if (change.peakChanged)
        mPeak.store(shownPeak, std::memory_order_relaxed);
    // When Queue returns false nothing is left waiting for a hand-over, and the change is emitted
    // right here on the calling thread.
    if (!cGuiHandOver::Instance()->Queue(*this, *this, [&] { mPending.push_back(change); }))
        EmitChange(change);
}

void cQtSignalSlotMeterDriver::TakeHandOver()
{
    std::vector<sChange> changes;
    {
        // The swap keeps the lock short and empties the queue in one go; the signals follow
        // without the lock, so slots can take their time while new changes are queued.
        QMutexLocker lock(&cGuiHandOver::Instance()->Lock());
        changes.swap(mPending);
    }
    for (sChange const& change : changes)
        EmitChange(change);
}

void cQtSignalSlotMeterDriver::EmitChange(sChange const& change)
{
    if (change.levelChanged) {
        emit GainValueChanged(change.level);
        emit FloatValueChanged(change.position);
        emit ValueChanged();
    }
    if (change.peakChanged)
        emit PeakChanged();
    // Sent for a change of either value, after the specific signals, with the level and peak as
    // they were for this change and not the latest stored ones.
    emit MeterValuesChanged1();
    emit MeterValuesChanged(change.level, change.peak);
}

void cQtSignalSlotMeterDriver::AttackStepSet(GAIN step)
{
    cMeterDisplayDriverBase::AttackStepSet(step);
    emit attackStepChanged();
}

void cQtSignalSlotMeterDriver::DecayStepSet(GAIN step)
{
    cMeterDisplayDriverBase::DecayStepSet(step);
    emit decayStepChanged();
}

void cQtSignalSlotMeterDriver::setAttackStep(GAIN step)
{
    // Ends the round trip when a binding writes back the step it was just told about.
    if (step == mAttackStep)
        return;
    {
        // Field and network object change under one lock, so the message-poll thread doesn't meet
        // them with different steps. Without an object just the field is set.
        cSyscallMessagesPollLocker lock;
        mAttackStep = step;
        if (cMeterNet* meter = GetMeterNet())
            meter->SetAttackStep(step);
    }
    emit attackStepChanged();
}

void cQtSignalSlotMeterDriver::setDecayStep(GAIN step)
{
    if (step == mDecayStep)
        return;
    {
        cSyscallMessagesPollLocker lock;
        mDecayStep = step;
        if (cMeterNet* meter = GetMeterNet())
            meter->SetDecayStep(step);
    }
    emit decayStepChanged();
}

void cQtSignalSlotMeterDriver::resetMeterBallistics()
{
    if (!mAudioObject)
        return;
    cSyscallMessagesPollLocker lock;
    if (cMeterNet* meter = GetMeterNet())
        meter->ResetMeterBallistics();
}

void cQtSignalSlotMeterDriver::setBottomOfMeter(GAIN bottom)
{
    if (bottom == GetBottomOfMeter())
        return;
    mBottom.store(bottom, std::memory_order_relaxed);
    emit BottomOfMeterChanged(bottom);
}

void cQtSignalSlotMeterDriver::setTopOfMeter(GAIN top)
{
    if (top == GetTopOfMeter())
        return;
    mTop.store(top, std::memory_order_relaxed);
    emit TopOfMeterChanged(top);
}

void cQtSignalSlotMeterDriver::setNoBallistics(bool noBallistics)
{
    if (noBallistics == mNoBallistics)
        return;
    // Existing links stay as they are; the flag is read when Link is called.
    mNoBallistics = noBallistics;
    emit noBallisticsChanged(noBallistics);
}
