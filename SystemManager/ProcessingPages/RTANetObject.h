#pragma once
// The analyser's 31 third-octave band levels (20 Hz upward) as the metering repeater passes
// them on in one parameter: one band object per level, each offering QML its level as a
// position between the bottom and the top of its meter. Levels arrive on the message-poll
// thread, so each band keeps its level as an atomic value; its change signals go over to the
// GUI thread with every other meter's of the tick in one hand-over.
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/GuiHandOver.h"
#include "TWNet/Core/NetObject.h"

#include <QObject>
#include <atomic>

class cRTABand : public QObject, private cGuiHandOverClient
{
    Q_OBJECT
    Q_PROPERTY(float value READ value NOTIFY valueChanged)
    Q_PROPERTY(GAIN bottomOfMeter READ bottomOfMeter WRITE setBottomOfMeter NOTIFY bottomOfMeterChanged)
    Q_PROPERTY(GAIN topOfMeter READ topOfMeter WRITE setTopOfMeter NOTIFY topOfMeterChanged)
public:
    static constexpr GAIN DEFAULT_BOTTOM = -12288;   // -48 dB
    static constexpr GAIN DEFAULT_TOP = 0;

    explicit cRTABand(QObject* parent = nullptr);

    // The level clamped to the meter, as a position 0..1 (0 when the meter has no height).
    float value() const;
    GAIN Level() const { return mValue.load(std::memory_order_relaxed); }
    GAIN bottomOfMeter() const { return mBottom.load(std::memory_order_relaxed); }
    GAIN topOfMeter() const { return mTop.load(std::memory_order_relaxed); }
    // A new level (any thread): stored and signalled only on a change.
    void NewMeterValueLog(short level);

public slots:
    void setBottomOfMeter(GAIN bottom);
    void setTopOfMeter(GAIN top);

signals:
    void valueChanged();
    void bottomOfMeterChanged(GAIN bottom);
    void topOfMeterChanged(GAIN top);

private:
    void TakeHandOver() override;

    // Changes waiting for the GUI thread; under the hand-over's lock.
    int mPendingChanges = 0;
    std::atomic<GAIN> mBottom{DEFAULT_BOTTOM};
    std::atomic<GAIN> mTop{DEFAULT_TOP};
    std::atomic<GAIN> mValue{DEFAULT_BOTTOM};
};

class cRTANetObject : public QObject, public cNetObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* bands READ bandsObject CONSTANT)
public:
    static constexpr int BANDS = 31;
    static constexpr UWORD LEVELS = 0x1000;

    cRTANetObject(char const* name, QObject* parent = nullptr);
    ~cRTANetObject() override;

    QQmlObjectListModel<cRTABand>* bands() const { return mBands; }
    QObject* bandsObject() const;
    cRTABand* Band(int band) const;

    // A link from that parameter of the named object to the levels parameter, without sync.
    void Link(char const* source, UWORD parameter);

    // The levels: a big-endian SWORD per band from offset 0; a short message updates the
    // bands it covers.
    void EntrypointMessage(cTWNetMessage& message) override;

private:
    QQmlObjectListModel<cRTABand>* mBands;
};
