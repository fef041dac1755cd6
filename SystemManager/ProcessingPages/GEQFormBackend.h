#pragma once
// One EQ slot of a zone (way -1) or of one of its crossover ways, run either as a 28-band
// graphic EQ or as the slot's eight-band parametric EQ (type 4 on the unit). It owns the hub
// on the unit's GEQ intermediate (bypass, type, band faders), the band fader drivers, the
// response graph's coefficient driver, the parametric alternative's band interface, the
// combined bypass, a reset of the unit's GEQ object and the two output meters.
//
// The zone strip makes five of these and links them whenever it links its intermediates; a
// way the zone does not have links nothing.
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <QObject>

class cGEQBackend;
class cGEQDriver;
class cGEQFormBackend;
class cParamHub;
class cParamHubBoolDriver;
class cParamHubUBYTEDriver;
class cPEQBandDriverInterface;
class cQtSignalSlotMeterDriver;
class cResetSeekObject;
class cSystemManager;

// The slot's bypass as one switch: bypassed only while both the graphic and the parametric EQ
// are; setting it sets both.
class cGEQPEQBypassDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit cGEQPEQBypassDriver(cGEQFormBackend& form);
    bool value() const;
    void setValue(bool value);

signals:
    void valueChanged();

private:
    cGEQFormBackend& mForm;
};

class cGEQFormBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* geqBackend READ geqBackendObject CONSTANT)
    Q_PROPERTY(QObject* geqGraphDriver READ geqGraphDriverObject CONSTANT)
    Q_PROPERTY(QObject* peqBackend READ peqBackend CONSTANT)
    Q_PROPERTY(QObject* bypassDriver READ bypassDriverObject CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterOutputDriver READ meterOutputDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterOutputRHSDriver READ meterOutputRHSDriver NOTIFY meterOutputRHSDriverChanged)
    Q_PROPERTY(bool unitTypeIsGEQ READ unitTypeIsGEQ WRITE setUnitTypeIsGEQ NOTIFY geqTypeChanged)
    Q_PROPERTY(int zone READ zone CONSTANT)
    Q_PROPERTY(int way READ way CONSTANT)
public:
    static constexpr UWORD HUB_PARAMETERS = 61;
    static constexpr int BANDS = 28;
    static constexpr UWORD BYPASS = 0x1000;
    static constexpr UWORD TYPE = 0x1002;
    static constexpr UWORD BAND_DATA = 0x1003;
    static constexpr UWORD REDRAW = 0x1004;
    static constexpr UBYTE TYPE_GEQ = 0;
    static constexpr UBYTE TYPE_PEQ = 4;
    static constexpr UWORD METER_POST_GEQ = 4936;

    cGEQFormBackend(QObject* parent, int zone, int way, cSystemManager& systemManager);
    ~cGEQFormBackend() override;

    cGEQBackend* geqBackend() const { return mGEQBackend; }
    cGEQDriver* geqGraphDriver() const { return mGraphDriver; }
    QObject* geqBackendObject() const;
    QObject* geqGraphDriverObject() const;
    // The parametric alternative's band interface (null while the slot has none).
    QObject* peqBackend() const;
    cPEQBandDriverInterface* PEQInterface() const { return mPEQ; }
    cGEQPEQBypassDriver* bypassDriver() const { return mBypassDriver; }
    QObject* bypassDriverObject() const;
    cQtSignalSlotMeterDriver* meterOutputDriver() const { return mMeterLeft; }
    // The right meter while the zone is the left of a stereo pair, else null.
    cQtSignalSlotMeterDriver* meterOutputRHSDriver() const;
    cParamHub* Hub() const { return mHub; }
    cParamHubBoolDriver* GEQBypassDriver() const { return mGEQBypass; }
    cParamHubUBYTEDriver* TypeDriver() const { return mType; }
    cResetSeekObject* ResetObject() const { return mReset; }
    int zone() const { return mZone; }
    int way() const { return mWay; }
    // The unit object the links go to (empty until linked).
    QByteArray LinkedPath() const { return mLinkedPath; }

    // True for every type but 4 (parametric).
    bool unitTypeIsGEQ() const;
    // Writes 0 (graphic) or 4 (parametric) when the request differs from the current type.
    void setUnitTypeIsGEQ(bool geq);
    bool bypassed() const;
    void setBypassed(bool bypassed);

    // Loads the defaults of the unit's GEQ object (sent once it is found) and of the
    // parametric alternative.
    Q_INVOKABLE void reset();

    // Retargets everything at the zone's or way's unit objects; a way the zone does not have
    // (or a zone the unit does not have) changes nothing.
    void RecreateLinks();
    // Takes the hub, the drivers' network objects and the seek object off the network at
    // once (the backend itself goes later, with its strip), so that a new connection's
    // backends can take their names.
    void Retire();

signals:
    void geqTypeChanged();
    void meterOutputRHSDriverChanged();

private:
    bool IsStereoLeftZone() const;

    cSystemManager& mSystemManager;
    int mZone;
    int mWay;
    cParamHub* mHub = nullptr;
    cGEQBackend* mGEQBackend = nullptr;
    cGEQDriver* mGraphDriver = nullptr;
    cPEQBandDriverInterface* mPEQ = nullptr;
    cParamHubBoolDriver* mGEQBypass = nullptr;
    cResetSeekObject* mReset = nullptr;
    cParamHubUBYTEDriver* mType = nullptr;
    cGEQPEQBypassDriver* mBypassDriver = nullptr;
    cQtSignalSlotMeterDriver* mMeterLeft = nullptr;
    cQtSignalSlotMeterDriver* mMeterRight = nullptr;
    QByteArray mLinkedPath;
    bool mRetired = false;
};
