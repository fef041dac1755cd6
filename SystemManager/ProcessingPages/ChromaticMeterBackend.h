#pragma once
// The editor of the unit's "Chromatic Meter": the status-panel LED's colour follows an audio
// level through five steps, each with a lower threshold, a colour and an intensity behaviour.
// A hub mirrors the unit object's sixteen parameters; the seek object finds the unit object
// for the reset command; the LED's present colour is linked only while a page shows it.
//
// Colours arrive as three bytes (red, green, blue); a shorter value is logged and dropped, so
// a step keeps the last whole colour it had. FoundObject runs on the message-poll thread and
// only stores the found address, which reset() reads on the GUI thread.
#include "SystemManager/ParamHub.h"
#include "SystemManager/QObjectCppOwned.h"
#include "TWNet/Core/SeekObject.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>

class cChromaticMeterBackend;
class cSystemManager;

class cChromaticMeterStepBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(int mappedColour READ mappedColour WRITE setMappedColour NOTIFY mappedColourChanged)
    Q_PROPERTY(QColor rgbColour READ rgbColour NOTIFY mappedColourChanged)
    Q_PROPERTY(cParamHubCCDriver* levelDriver READ levelDriver CONSTANT)
    Q_PROPERTY(cParamHubUBYTEDriver* intensityDriver READ intensityDriver CONSTANT)
public:
    cChromaticMeterStepBackend(cChromaticMeterBackend& backend, QString const& label, cParamHubCCDriver* level,
                               cParamHubUBYTEDriver* intensity, cParamHubMultiValDriver* colour);
    ~cChromaticMeterStepBackend() override;

    QString label() const { return mLabel; }
    // The colour's index in the table, -1 when it is none of them.
    int mappedColour() const;
    // An index outside the table is logged and ignored.
    void setMappedColour(int index);
    QColor rgbColour() const { return mColour; }
    cParamHubCCDriver* levelDriver() const { return mLevelDriver; }
    cParamHubUBYTEDriver* intensityDriver() const { return mIntensityDriver; }
    cParamHubMultiValDriver* ColourDriver() const { return mColourDriver; }

signals:
    void mappedColourChanged();

private:
    void ColourReceived();

    cChromaticMeterBackend& mBackend;
    QString const mLabel;
    cParamHubCCDriver* mLevelDriver;
    cParamHubUBYTEDriver* mIntensityDriver;
    cParamHubMultiValDriver* mColourDriver;
    QColor mColour;
};

class cChromaticMeterBackend : public cQObjectCppOwned, public cSeekObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> steps READ steps CONSTANT)
    Q_PROPERTY(QStringList mappedColourLabels READ mappedColourLabels CONSTANT)
    Q_PROPERTY(QList<QColor> mappedColours READ mappedColours CONSTANT)
    Q_PROPERTY(float analogueAlignmentdB READ analogueAlignmentdB CONSTANT)
    Q_PROPERTY(QColor currentStatus READ currentStatus NOTIFY currentStatusChanged)
    Q_PROPERTY(bool currentStatusUpdatesActive READ currentStatusUpdatesActive WRITE setCurrentStatusUpdatesActive
                   NOTIFY currentStatusUpdatesActiveChanged)
public:
    static constexpr int NUMBER_OF_STEPS = 5;
    static constexpr UWORD HUB_PARAMETERS = 16;
    static constexpr UWORD THRESHOLD = 0x1000;
    static constexpr UWORD COLOUR = 0x1005;
    static constexpr UWORD INTENSITY = 0x100A;
    static constexpr UWORD LED_COLOUR = 0x100F;
    static constexpr UWORD THRESHOLD_MIN = 15360;   // -68 dB
    static constexpr UWORD THRESHOLD_MAX = 32000;   // -3 dB

    explicit cChromaticMeterBackend(cSystemManager& systemManager);
    ~cChromaticMeterBackend() override;

    QList<QObject*> steps() const { return mSteps; }
    static QStringList mappedColourLabels();
    static QList<QColor> mappedColours();
    float analogueAlignmentdB() const { return 18.0f; }
    QColor currentStatus() const;
    bool currentStatusUpdatesActive() const { return mLiveColourDriver != nullptr; }
    void setCurrentStatusUpdatesActive(bool active);

    // Asks the unit for its defaults (nothing before the unit object is found).
    Q_INVOKABLE void reset();

    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;
    void UnregisterAndDeleteLater();

    cParamHub* Hub() const { return mHub; }
    bool UnitObjectFound() const;
    // The colour of a three-byte list, invalid (logged as from what) when it is short or a
    // byte is out of range.
    static QColor ColourOf(QList<int> const& rgb, char const* what);

signals:
    void currentStatusChanged();
    void currentStatusUpdatesActiveChanged();

private:
    cSystemManager& mSystemManager;
    QList<QObject*> mSteps;
    cParamHub* mHub = nullptr;
    cParamHubMultiValDriver* mLiveColourDriver = nullptr;
    QColor mLiveColour = QColor(Qt::black);
    // Connection id in the high half, handle in the low half; all ones until found.
    std::atomic<quint32> mFoundAddress{0xFFFFFFFFu};
};
