#pragma once
// One meter (a level and its peak, in 1/256 dB) from the network to QML, shown as positions
// 0..1 inside [bottomOfMeter, topOfMeter]. Meters flow one way: the driver never sends.
// Made by QML as "QtSignalSlotMeterDriver" (-60..0 dB, ballistics in its own network object),
// or by a backend with ballistics off, linked to the metering repeater, which applies them.
//
// A gain-reduction meter (0 dB at the top of its range, drawn downwards) reads no reduction
// until a level comes, and takes the off level as no reduction: off is no reading (a unit
// whose processors report nothing sends it for every meter), never a reduction, and below
// the range it would draw as full reduction.
//
// Levels arrive on the message-poll thread. The level and peak are stored at once; the
// change signals are emitted on the driver's own thread, every change in the order it came:
// all meters' changes of a tick go over in one hand-over (GuiHandOver.h).
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/GuiHandOver.h"
#include "TWNet/Core/MeterNet.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <vector>

class cQtSignalSlotMeterDriver : public QObject, public cMeterDisplayDriverBase, protected cGuiHandOverClient
{
    Q_OBJECT
    Q_PROPERTY(QString netObjectName READ netObjectName WRITE setNetObjectName NOTIFY netObjectNameChanged)
    Q_PROPERTY(float value READ GetValue NOTIFY FloatValueChanged)
    Q_PROPERTY(GAIN gainValue READ GetGainValue NOTIFY GainValueChanged)
    Q_PROPERTY(float peak READ GetPeak NOTIFY PeakChanged)
    Q_PROPERTY(GAIN gainPeak READ GetGainPeak NOTIFY PeakChanged)
    Q_PROPERTY(GAIN bottomOfMeter READ GetBottomOfMeter WRITE setBottomOfMeter NOTIFY BottomOfMeterChanged)
    Q_PROPERTY(GAIN topOfMeter READ GetTopOfMeter WRITE setTopOfMeter NOTIFY TopOfMeterChanged)
    Q_PROPERTY(GAIN attackStep READ GetAttackStep WRITE setAttackStep NOTIFY attackStepChanged)
    Q_PROPERTY(GAIN decayStep READ GetDecayStep WRITE setDecayStep NOTIFY decayStepChanged)
    Q_PROPERTY(bool noBallistics READ GetNoBallistics WRITE setNoBallistics NOTIFY noBallisticsChanged)
public:
    // NO_BALLISTICS: the network object passes levels through (the source applies ballistics);
    // any other value keeps the network object's attack, decay and peak hold.
    enum eBallisticsSetting { BALLISTICS = 0, NO_BALLISTICS = 1 };

    static constexpr GAIN QML_BOTTOM = -15360;   // -60 dB
    static constexpr GAIN QML_TOP = 0;
    static constexpr GAIN QML_ATTACK_STEP = IMMEDIATE_ATTACK;
    static constexpr GAIN QML_DECAY_STEP = -768;   // -3 dB per level

    // startAtZero: level and peak start at 0 dB instead of off (-32767).
    explicit cQtSignalSlotMeterDriver(char const* name = nullptr, GAIN bottom = QML_BOTTOM, GAIN top = QML_TOP,
                                      GAIN attackStep = QML_ATTACK_STEP, GAIN decayStep = QML_DECAY_STEP,
                                      bool startAtZero = false, eBallisticsSetting ballisticsSetting = BALLISTICS,
                                      QObject* parent = nullptr);
    cQtSignalSlotMeterDriver(QObject* parent, char const* name, GAIN bottom, GAIN top, GAIN attackStep,
                             GAIN decayStep, bool startAtZero, eBallisticsSetting ballisticsSetting);
    ~cQtSignalSlotMeterDriver() override;

    // Makes the network object of that name. An empty name does nothing; a driver that has an
    // object already reports it and releases the old one first.
    void setNetObjectName(QString const& name);
    QString netObjectName() const;
    // Deletes the network object under the message-poll lock and forgets it.
    void DestroyDriver();
    // (path, parameter) -> own level input: without ballistics (0x1001) when noBallistics is
    // set at this moment, else with them (0x1000). Nothing without a network object.
    void Link(char const* path, UWORD parameter, UBYTE remove);

    // Makes this a gain-reduction meter: it reads 0 dB now and off as 0 dB from here on.
    // Before the driver is linked or shown (nothing is signalled).
    void SetGainReductionMeter();
    bool IsGainReductionMeter() const { return mGainReduction.load(std::memory_order_relaxed); }

    // Called by the network object on the message-poll thread.
    virtual void NewMeterValueLog(GAIN level, GAIN peak) override;
    virtual void AttackStepSet(GAIN step) override;
    virtual void DecayStepSet(GAIN step) override;

    // Position of a level in the display range; 0 when the range is empty.
    float PositionOf(GAIN level) const;
    float GetValue() const { return PositionOf(GetGainValue()); }
    float GetPeak() const { return PositionOf(GetGainPeak()); }
    GAIN GetGainValue() const { return mLevel.load(std::memory_order_relaxed); }
    GAIN GetGainPeak() const { return mPeak.load(std::memory_order_relaxed); }
    GAIN GetBottomOfMeter() const { return mBottom.load(std::memory_order_relaxed); }
    GAIN GetTopOfMeter() const { return mTop.load(std::memory_order_relaxed); }
    bool GetNoBallistics() const { return mNoBallistics; }

    void setAttackStep(GAIN step);
    void setDecayStep(GAIN step);

    // The next level is shown as it comes, without ballistics.
    Q_INVOKABLE void resetMeterBallistics();
    // The position of a value whose 16 bits are taken as a gain.
    Q_INVOKABLE float getFloatForUWORD(UWORD value) const { return PositionOf(static_cast<GAIN>(value)); }

public slots:
    void setBottomOfMeter(GAIN bottom);
    void setTopOfMeter(GAIN top);
    void setNoBallistics(bool noBallistics);

signals:
    void MeterValuesChanged(GAIN NewMeterValue, GAIN NewPeakValue);
    void MeterValuesChanged1();
    void GainValueChanged(GAIN Value);
    void FloatValueChanged(float Value);
    void ValueChanged();
    void PeakChanged();
    void BottomOfMeterChanged(GAIN Bottom);
    void TopOfMeterChanged(GAIN Top);
    void netObjectNameChanged();
    void attackStepChanged();
    void decayStepChanged();
    void noBallisticsChanged(bool NoBallistics);

protected:
    // What the meter shows of a level the network object hands over.
    GAIN Reading(GAIN level) const { return level == METER_OFF && IsGainReductionMeter() ? 0 : level; }
    // Emits the changes the message-poll thread handed over (a subclass takes its own after).
    void TakeHandOver() override;

private:
    struct sChange
    {
        GAIN level;
        GAIN peak;
        float position;
        bool levelChanged;
        bool peakChanged;
    };
    void EmitChange(sChange const& change);

    // Changes waiting for the driver's thread, oldest first; under the hand-over's lock.
    std::vector<sChange> mPending;
    std::atomic<GAIN> mLevel;
    std::atomic<GAIN> mPeak;
    std::atomic<GAIN> mBottom;
    std::atomic<GAIN> mTop;
    bool mNoBallistics;
    std::atomic<bool> mGainReduction{false};
};
