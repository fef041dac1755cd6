#pragma once
// The application's screen for one controller strip: the strip's screen object (owned through
// cLCDScreenDriverBase) decodes the unit's screen parameters on the message-poll thread and
// calls the setters below; each stores its value under the driver's mutex and hands the change
// to the GUI thread as a queued internal signal, where the property's own change signal fires.
// So QML only ever hears of a change on its own thread and never reads a half-replaced value.
#include "IPController/Common/LCDScreenDriverBase.h"

#include <QColor>
#include <QMutex>
#include <QObject>
#include <QString>

class cQtSignalSlotLCDScreenDriver : public QObject, public cLCDScreenDriverBase
{
    Q_OBJECT
    Q_PROPERTY(QColor borderColour READ borderColour NOTIFY BorderColourChanged)
    Q_PROPERTY(QColor mixSendColour READ mixSendColour NOTIFY MixSendColourChanged)
    Q_PROPERTY(QColor textColour READ textColour NOTIFY TextColourChanged)
    Q_PROPERTY(int northWidgetType READ northWidgetType NOTIFY NorthWidgetTypeChanged)
    Q_PROPERTY(QColor northButtonWidgetOffColour READ northButtonWidgetOffColour NOTIFY
                   NorthButtonWidgetOffColourChanged)
    Q_PROPERTY(QColor northButtonWidgetOnColour READ northButtonWidgetOnColour NOTIFY
                   NorthButtonWidgetOnColourChanged)
    Q_PROPERTY(bool northButtonWidgetState READ northButtonWidgetState NOTIFY NorthButtonWidgetStateChanged)
    Q_PROPERTY(QString northText READ northText NOTIFY NorthTextChanged)
    Q_PROPERTY(QString midAreaText1 READ midAreaText1 NOTIFY MidAreaText1Changed)
    Q_PROPERTY(QString midAreaText2 READ midAreaText2 NOTIFY MidAreaText2Changed)
    Q_PROPERTY(int eastWidgetType READ eastWidgetType NOTIFY EastWidgetTypeChanged)
    Q_PROPERTY(double eastFaderWidgetValue READ eastFaderWidgetValue NOTIFY EastFaderWidgetValueChanged)
    Q_PROPERTY(double eastMeterWidgetValue READ eastMeterWidgetValue NOTIFY EastMeterWidgetValueChanged)
    Q_PROPERTY(int southWidgetType READ southWidgetType NOTIFY SouthWidgetTypeChanged)
    Q_PROPERTY(QColor southButtonWidgetOffColour READ southButtonWidgetOffColour NOTIFY
                   SouthButtonWidgetOffColourChanged)
    Q_PROPERTY(QColor southButtonWidgetOnColour READ southButtonWidgetOnColour NOTIFY
                   SouthButtonWidgetOnColourChanged)
    Q_PROPERTY(bool southButtonWidgetState READ southButtonWidgetState NOTIFY SouthButtonWidgetStateChanged)
    Q_PROPERTY(QString southText READ southText NOTIFY SouthTextChanged)
    Q_PROPERTY(int southTextAlignment READ southTextAlignment NOTIFY SouthTextAlignmentChanged)
    Q_PROPERTY(double southGainWidgetValue READ southGainWidgetValue NOTIFY SouthGainWidgetValueChanged)
    Q_PROPERTY(double southPanWidgetValue READ southPanWidgetValue NOTIFY SouthPanWidgetValueChanged)
public:
    // The most characters a screen text shows.
    static constexpr int TEXT_LENGTH = 10;

    // The screen object is registered under name.
    explicit cQtSignalSlotLCDScreenDriver(char const* name, QObject* parent = nullptr);
    ~cQtSignalSlotLCDScreenDriver() override;

    void SetBorderColour(eIPCtlrLCDBacklightColours colour) override;
    void SetMixSendColour(eIPCtlrLCDBacklightColours colour) override;
    void SetNorthWidgetType(eLCDNorthWidgetType type) override;
    void SetNorthButtonImages(eLCDButtonImages off, eLCDButtonImages on) override;
    void SetNorthButtonText(char const* text) override;
    void SetNorthTextWidgetText(char const* text) override;
    void SetNorthButtonWidgetState(bool on) override;
    void SetMidAreaText1(char const* text) override;
    void SetMidAreaText2(char const* text) override;
    void SetEastWidgetType(eLCDEastWidgetType type) override;
    void SetEastFaderWidgetValue(UBYTE value) override;
    void SetEastMeterWidgetValue(UBYTE value) override;
    void SetSouthWidgetType(eLCDSouthWidgetType type) override;
    void SetSouthButtonImages(eLCDButtonImages off, eLCDButtonImages on) override;
    void SetSouthButtonText(char const* text) override;
    void SetSouthTextWidgetText(char const* text) override;
    void SetSouthButtonWidgetState(bool on) override;
    void SetSouthGainWidgetValue(UBYTE value) override;
    void SetSouthPanWidgetValue(signed char value) override;
    void SetSouthTextWidgetTextAlign(eTextHAlign alignment) override;

    static QColor LCDBacklightColourToQColor(eIPCtlrLCDBacklightColours colour);
    static QColor ButtonImageTypeToQColor(eLCDButtonImages image);
    static QColor TextColourForLCDBackLightColour(eIPCtlrLCDBacklightColours colour);
    // A screen text as shown: UTF-8, at most TEXT_LENGTH characters, null as empty.
    static QString ScreenText(char const* text);

    // Nothing to do: the owner deletes the driver, which deletes its screen object.
    void DestroyDriver() {}

    Q_INVOKABLE QColor getLCDDefaultColour() const { return QColor(31, 31, 31); }

    // Everything the screen shows, copied at once under the mutex (what a redraw reads).
    struct sState {
        QColor mBorderColour;
        QColor mMixSendColour;
        QColor mTextColour; // invalid until the first border colour
        int mNorthWidgetType = 0;
        QColor mNorthOffColour;
        QColor mNorthOnColour;
        bool mNorthState = false;
        QString mNorthText;
        QString mMidText1;
        QString mMidText2;
        int mEastWidgetType = 0;
        double mEastFaderValue = 0;
        double mEastMeterValue = 0;
        int mSouthWidgetType = 0;
        QColor mSouthOffColour;
        QColor mSouthOnColour;
        bool mSouthState = false;
        QString mSouthText;
        int mSouthAlignment = 0;
        double mSouthGainValue = 0;
        double mSouthPanValue = 0;
    };
    sState State() const;

    QColor borderColour() const;
    QColor mixSendColour() const;
    QColor textColour() const;
    int northWidgetType() const;
    QColor northButtonWidgetOffColour() const;
    QColor northButtonWidgetOnColour() const;
    bool northButtonWidgetState() const;
    QString northText() const;
    QString midAreaText1() const;
    QString midAreaText2() const;
    int eastWidgetType() const;
    double eastFaderWidgetValue() const;
    double eastMeterWidgetValue() const;
    int southWidgetType() const;
    QColor southButtonWidgetOffColour() const;
    QColor southButtonWidgetOnColour() const;
    bool southButtonWidgetState() const;
    QString southText() const;
    int southTextAlignment() const;
    double southGainWidgetValue() const;
    double southPanWidgetValue() const;

    // Which property a queued change is about.
    enum eProperty {
        BORDER_COLOUR,
        MIX_SEND_COLOUR,
        TEXT_COLOUR,
        NORTH_WIDGET_TYPE,
        NORTH_OFF_COLOUR,
        NORTH_ON_COLOUR,
        NORTH_STATE,
        NORTH_TEXT,
        MID_TEXT_1,
        MID_TEXT_2,
        EAST_WIDGET_TYPE,
        EAST_FADER_VALUE,
        EAST_METER_VALUE,
        SOUTH_WIDGET_TYPE,
        SOUTH_OFF_COLOUR,
        SOUTH_ON_COLOUR,
        SOUTH_STATE,
        SOUTH_TEXT,
        SOUTH_ALIGNMENT,
        SOUTH_GAIN_VALUE,
        SOUTH_PAN_VALUE,
    };
    Q_ENUM(eProperty)

signals:
    void BorderColourChanged();
    void MixSendColourChanged();
    void TextColourChanged();
    void NorthWidgetTypeChanged();
    void NorthButtonWidgetOffColourChanged();
    void NorthButtonWidgetOnColourChanged();
    void NorthButtonWidgetStateChanged();
    void NorthTextChanged();
    void MidAreaText1Changed();
    void MidAreaText2Changed();
    void EastWidgetTypeChanged();
    void EastFaderWidgetValueChanged();
    void EastMeterWidgetValueChanged();
    void SouthWidgetTypeChanged();
    void SouthButtonWidgetOffColourChanged();
    void SouthButtonWidgetOnColourChanged();
    void SouthButtonWidgetStateChanged();
    void SouthTextChanged();
    void SouthTextAlignmentChanged();
    void SouthGainWidgetValueChanged();
    void SouthPanWidgetValueChanged();
    // Any property changed (on the GUI thread, after its own signal): what a painter redraws on.
    void ScreenChanged();

    void InternalSignal(int property);

private slots:
    void InternalSlot(int property);

private:
    // Stores under the mutex, then queues the change signal.
    template <typename T>
    void Store(T sState::*member, T const& value, eProperty property);

    mutable QMutex mMutex;
    sState mState;
};
