/*
 * Builds and links what one EQ slot needs: hub, band faders, graph coefficients, parametric
 * alternative, reset and meters. The constructor creates the objects under fixed names;
 * RecreateLinks() then points them at the unit's objects and may run again; Retire() takes them
 * off the network once, in the destructor or earlier. Type and bypass live in the hub drivers and
 * the parametric interface, and the form's getters work out their answers from these on each read.
 * Once mRetired is set, reset() and RecreateLinks() do nothing to the network.
 */
#include "SystemManager/ProcessingPages/GEQFormBackend.h"

#include "Common/MeteringRepeater.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/PEQ/PEQBandDriverInterface.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/ProcessingPages/GEQBackend.h"
#include "SystemManager/ProcessingPages/GEQDriver.h"
#include "SystemManager/ProcessingPages/ResetSeekObject.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>
#include <cstdio>

namespace
{
constexpr int NAME_SIZE = 128;
constexpr GAIN METER_BOTTOM = -12288;   // -48 dB
constexpr GAIN METER_TOP = 0;
constexpr GAIN METER_ATTACK = 32767;
constexpr GAIN METER_DECAY = -768;

// Callers may pass more numbers than the format uses, since snprintf ignores the surplus; text
// past 127 characters is cut.
QByteArray Format(char const* format, int a, int b = 0, int c = 0)
{
    char text[NAME_SIZE];
    std::snprintf(text, sizeof text, format, a, b, c);
    return QByteArray(text);
}
} // namespace

// ---- combined bypass

cGEQPEQBypassDriver::cGEQPEQBypassDriver(cGEQFormBackend& form) : mForm(form)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

bool cGEQPEQBypassDriver::value() const { return mForm.bypassed(); }

void cGEQPEQBypassDriver::setValue(bool value) { mForm.setBypassed(value); }

// ---- form

cGEQFormBackend::cGEQFormBackend(QObject* parent, int zone, int way, cSystemManager& systemManager)
    : QObject(parent), mSystemManager(systemManager), mZone(zone), mWay(way)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // Held over the whole construction; the graph driver's constructor takes it again, so the code
    // relies on a lock that nests.
    cSyscallMessagesPollLocker lock;
    int const z = zone + 1;
    bool const forWay = way >= 0;
    // Names count from 1: zone 0, way 1 gives "SM GEQ Hub Zone 01 XO02".
    QByteArray const hub = forWay ? Format("SM GEQ Hub Zone %02d XO%02d", z, way + 1) : Format("SM GEQ Hub Zone %02d", z);
    mHub = new cParamHub(hub.constData(), nullptr, HUB_PARAMETERS);
    mGEQBackend = new cGEQBackend(*mHub, BANDS, zone, way, this);
    QByteArray const graph = forWay ? Format("SM GEQ Graph Driver %02d XO%02d", z, way + 1)
                                    : Format("SM GEQ Graph Driver %02d", z);
    mGraphDriver = new cGEQDriver(graph.constData(), BANDS, this);
    mGEQBypass = mHub->BoolDriverForParam(BYPASS, false);
    QByteArray const reset = forWay ? Format("SM Reset GEQ %02d XO %02d", z, way + 1) : Format("SM Reset GEQ %02d", z);
    mReset = new cResetSeekObject(reset.constData());
    mType = mHub->UBYTEDriverForParam(TYPE);
    mBypassDriver = new cGEQPEQBypassDriver(*this);
    // The slot's PEQ (the zone's second PEQ, or the way's), run when the type is PEQ.
    QByteArray const peq = forWay ? Format("SM PEQ INTERFACE XO %02d %02d", way + 1, z) : Format("SM PEQ INTERFACE ZN SEC %02d", z);
    mPEQ = new cPEQBandDriverInterface(this, systemManager, peq.constData(),
                                       cPEQBandDriverInterface::PEQ_LOCATION_ZONE_SECOND, zone, way);
    auto meter = [] {
        return new cQtSignalSlotMeterDriver(nullptr, METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY, false,
                                            cQtSignalSlotMeterDriver::NO_BALLISTICS);
    };
    mMeterLeft = meter();
    mMeterRight = meter();

    if (mType)
        connect(mType, &cParamHubUBYTEDriver::valueChanged, this, &cGEQFormBackend::geqTypeChanged);
    if (mGEQBypass)
        connect(mGEQBypass, &cParamHubBoolDriver::valueChanged, mBypassDriver, &cGEQPEQBypassDriver::valueChanged);
    // A change of either half notifies, because the combined value depends on both.
    connect(mPEQ, &cPEQDriverInterface::FullyBypassedChanged, mBypassDriver, &cGEQPEQBypassDriver::valueChanged);
}

cGEQFormBackend::~cGEQFormBackend()
{
    Retire();
    // These three were made without a parent, so they have to be deleted here.
    mBypassDriver->deleteLater();
    mMeterLeft->deleteLater();
    mMeterRight->deleteLater();
}

void cGEQFormBackend::Retire()
{
    if (mRetired)
        return;
    mRetired = true;
    cSyscallMessagesPollLocker lock;
    mHub->UnregisterAndDeleteLater();
    mPEQ->Retire();
    // Deleted at once and not later, unlike the hub; reset() and RecreateLinks() check mRetired
    // before they use it.
    delete mReset;
    mReset = nullptr;
    mMeterLeft->DestroyDriver();
    mMeterRight->DestroyDriver();
    mGraphDriver->DestroyDriver();
}

QObject* cGEQFormBackend::geqBackendObject() const { return mGEQBackend; }
QObject* cGEQFormBackend::geqGraphDriverObject() const { return mGraphDriver; }
QObject* cGEQFormBackend::peqBackend() const { return mPEQ; }
QObject* cGEQFormBackend::bypassDriverObject() const { return mBypassDriver; }

bool cGEQFormBackend::IsStereoLeftZone() const
{
    cZoneChannelBackend const* zone = mSystemManager.zoneChannelBackend(mZone);
    return zone && zone->isStereoLHS();
}

cQtSignalSlotMeterDriver* cGEQFormBackend::meterOutputRHSDriver() const
{
    return IsStereoLeftZone() ? mMeterRight : nullptr;
}

// Without a type driver the slot counts as graphic.
bool cGEQFormBackend::unitTypeIsGEQ() const { return !mType || mType->value() != TYPE_PEQ; }

void cGEQFormBackend::setUnitTypeIsGEQ(bool geq)
{
    // Compares the meaning and not the number: a type of 2 already counts as graphic, so asking
    // for graphic leaves it at 2.
    if (geq == unitTypeIsGEQ() || !mType)
        return;
    mType->setValue(geq ? TYPE_GEQ : TYPE_PEQ);
    emit geqTypeChanged();
}

bool cGEQFormBackend::bypassed() const
{
    // A missing bypass driver reads as not bypassed, and then so does the whole slot, whatever the
    // parametric EQ says.
    bool const geq = mGEQBypass && mGEQBypass->value();
    return geq && mPEQ->IsFullyBypassed();
}

void cGEQFormBackend::setBypassed(bool bypassed)
{
    if (mGEQBypass)
        mGEQBypass->setValue(bypassed);
    mPEQ->SetFullyBypassed(bypassed);
}

void cGEQFormBackend::reset()
{
    if (mRetired)
        return;
    mReset->SendResetMessage();
    mPEQ->reset();
}

void cGEQFormBackend::RecreateLinks()
{
    cZoneChannelBackend const* zone = mSystemManager.zoneChannelBackend(mZone);
    if (!zone) {
        TRACE_ERR("GEQ form of zone %d: the unit has no such zone", mZone + 1);
        return;
    }
    int const ways = zone->numberOfXOvers();
    // Way -1, the zone's own slot, is below even a count of 0 and goes on; in a two-way zone, way
    // 2 stops here.
    if (mRetired || mWay >= ways)
        return;
    int const z = mZone + 1;
    bool const forWay = mWay >= 0;
    cSyscallMessagesPollLocker lock;

    QByteArray const object = forWay ? Format("GEQ, XOver %02d Way %02d - Intermediate", z, mWay + 1)
                                     : Format("GEQ, Zone Channel %02d - Intermediate", z);
    char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(path, object.constData(), sizeof path);
    mHub->Retarget(path, false);
    mPEQ->CreateAssignments();

    // The graph's links follow the slot: the old ones go first. They are synced, so that the
    // unit's present coefficients draw the curve at once rather than after its next change.
    if (!mLinkedPath.isEmpty())
        mGraphDriver->Link(mLinkedPath.constData(), BYPASS, BAND_DATA, REDRAW, 0, 1);
    mGraphDriver->Link(path, BYPASS, BAND_DATA, REDRAW, 1);
    // Remembered so that the next call can remove these links; it is empty on the first call,
    // which has nothing to remove.
    mLinkedPath = path;

    // The reset goes to the plain GEQ object and not to the intermediate. A way's object name
    // carries the number of ways, as in "GEQ, XOver Zone 01 Way 02 - 03", so a new count needs a
    // new link.
    QByteArray const plain = forWay ? Format("GEQ, XOver Zone %02d Way %02d - %02d", z, mWay + 1, ways)
                                    : Format("GEQ, Zone %02d", z);
    char resetPath[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(resetPath, plain.constData(), sizeof resetPath);
    mReset->Link(resetPath);

    int const mix = forWay ? mSystemManager.GetMixNumberForXOver(mZone, mWay) : mZone;
    // Both meters come down before they are named and linked again, so a right meter whose zone is
    // no longer a stereo left stays unlinked.
    mMeterLeft->DestroyDriver();
    mMeterRight->DestroyDriver();
    if (forWay) {
        char name[NAME_SIZE];
        std::snprintf(name, sizeof name, "SM ZoneXOver GEQMeter %s %d %d", "Out", z, mWay + 1);
        mMeterLeft->setNetObjectName(QString::fromLatin1(name));
        std::snprintf(name, sizeof name, "SM ZoneXOver GEQMeter %s %d %d", "OutRHS", z, mWay + 1);
        mMeterRight->setNetObjectName(QString::fromLatin1(name));
    } else {
        char name[NAME_SIZE];
        std::snprintf(name, sizeof name, "SM Zone Meter %s %02d", "GEQ", z);
        mMeterLeft->setNetObjectName(QString::fromLatin1(name));
        std::snprintf(name, sizeof name, "SM Zone Meter %s %02d", "GEQRHS", z);
        mMeterRight->setNetObjectName(QString::fromLatin1(name));
    }
    mMeterLeft->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(METER_POST_GEQ + mix), false);
    if (IsStereoLeftZone()) {
        // The right meter lies one parameter on for a zone, but a whole set of ways on for a way.
        // With mix 5 in a three-way zone the left meter links to 4936 + 5 = 4941 and the right to
        // 4941 + 3 = 4944.
        int const k = forWay ? std::max(1, ways) : 1;
        mMeterRight->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(METER_POST_GEQ + mix + k), false);
    }
    // Signalled on each completed run, since the right meter may have appeared or gone with the
    // stereo pairing.
    emit meterOutputRHSDriverChanged();
}
