/*
 * Mirrors one parametric EQ of the connected unit and tells the graph which filter section each
 * band runs. The constructor makes two hubs and a seek object without a unit path;
 * CreateAssignments gives them their paths, and Retire takes them off the network for good. Driver
 * changes go both to the graph's signals and to CheckPublished. Records from the second hub fill
 * mPublished, and a section comes from there only while the band's settings match, otherwise from
 * cBiquadFunctions. Network objects are made, linked and dropped under the message-poll lock.
 */
#include "SystemManager/PEQ/PEQBandDriverInterface.h"

#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/PEQ/PEQBandDrivers.h"
#include "SystemManager/ProcessingPages/ResetSeekObject.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"

#include <QQmlEngine>
#include <cstdio>

namespace
{
// Room for the terminator included: snprintf cuts a longer name at 127 characters.
constexpr int NAME_SIZE = 128;

// Formats use one to three of the numbers, in order; printf ignores arguments left over, so the
// zero defaults never show.
QByteArray Formatted(char const* format, int a, int b = 0, int c = 0)
{
    char name[NAME_SIZE];
    std::snprintf(name, sizeof name, format, a, b, c);
    return QByteArray(name);
}
} // namespace

cPEQBandDriverInterface::cPEQBandDriverInterface(QObject* parent, cSystemManager& systemManager,
                                                 char const* seekName, ePEQLocation location, int channel, int way)
    : cHubPEQDriverInterface(parent),
      mSystemManager(systemManager),
      mLocation(location),
      mChannel(channel),
      mWay(way)
{
    // Keeps the QML engine from ever taking ownership and garbage-collecting an object that its
    // C++ owner still uses.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    cSyscallMessagesPollLocker lock;
    mPlainObject = new cResetSeekObject(seekName);
    mHub = new cParamHub(HubName().constData(), nullptr, HUB_PARAMETERS);
    // A band is appended to mBands before FollowBand runs, because BandDrivers finds its drivers
    // there and would otherwise return an empty set with nothing to follow.
    for (uint band = 0; band < BANDS; ++band) {
        auto* drivers = new cPEQBandDrivers(*mHub, int(band), FREQUENCY_MIN, FREQUENCY_MAX, this);
        mBands.append(drivers);
        mBandObjects.append(drivers);
        auto check = [this, band] { CheckPublished(band); };
        // The three drivers go through one loop as plain objects; qobject_cast gives null for a
        // null pointer, so a missing driver is skipped.
        for (QObject* d : {static_cast<QObject*>(drivers->frequencyDriver()), static_cast<QObject*>(drivers->widthDriver()),
                           static_cast<QObject*>(drivers->gainDriver())})
            if (auto* cc = qobject_cast<cParamHubCCDriver*>(d))
                connect(cc, &cParamHubCCDriver::valueChanged, this, check);
        if (auto* d = drivers->bandTypeDriver())
            connect(d, &cParamHubUBYTEDriver::valueChanged, this, check);
        if (auto* d = drivers->bypassDriver())
            connect(d, &cParamHubBoolDriver::valueChanged, this, check);
        // Connected after the checks above: Qt calls slots in connection order, so outdated
        // published words are dropped before the graph hears of the change.
        FollowBand(band, BandDrivers(band));
        // The range is read from the frequency driver too, so it is reported with every frequency
        // change, whether or not its bounds moved.
        if (auto* d = drivers->frequencyDriver())
            connect(d, &cParamHubCCDriver::valueChanged, this,
                    [this, band] { emit FreqRangeChanged(band, GetFreqMin(band), GetFreqMax(band)); });
    }
    // The second hub needs a name of its own, made from the first: "SM PEQ HUB IP 01" becomes "SM
    // PEQ WORDS IP 01".
    QByteArray words = HubName();
    words.replace("SM PEQ HUB", "SM PEQ WORDS");
    mWordsHub = new cParamHub(words.constData(), nullptr, 2);
    mRecord = mWordsHub->MultiUBYTEDriverForParam(ALL_BANDS_RECORD, ALL_BANDS_RECORD_LENGTH);
    // Every record that arrives counts, also one equal to the last (a reset to defaults the
    // bands were at before an edit): taken from the hub's own signal, not the driver's.
    connect(mWordsHub, &cParamHub::multiValueFromUnit, this, [this](int index, QList<int> const& bytes) {
        if (index == ALL_BANDS_RECORD - PARAMETER_BASE)
            PublishedRecordChanged(bytes);
    });
    mBypass = mHub->BoolDriverForParam(PEQ_BYPASS, false);
    if (mBypass)
        connect(mBypass, &cParamHubBoolDriver::valueChanged, this,
                [this] { emit FullyBypassedChanged(IsFullyBypassed()); });
}

// Retire returns at once if the owner has already called it. The seek object is deleted only here,
// since its getters must keep answering after retirement.
cPEQBandDriverInterface::~cPEQBandDriverInterface()
{
    Retire();
    cSyscallMessagesPollLocker lock;
    delete mPlainObject;
}

void cPEQBandDriverInterface::Retire()
{
    // Makes a second call harmless; without it the destructor would unregister the hubs again
    // after an earlier Retire.
    if (mRetired)
        return;
    mRetired = true;
    cSyscallMessagesPollLocker lock;
    mHub->UnregisterAndDeleteLater();
    mWordsHub->UnregisterAndDeleteLater();
    // Off the network now; kept (unregistered) until the interface goes, for the getters.
    mPlainObject->Unregister();
}

// A way of 0 or more decides the name whatever the location. The way comes before the channel
// here, unlike in the unit names below: channel 2, way 1 gives "SM PEQ HUB ZN SEC XO 02 03".
QByteArray cPEQBandDriverInterface::HubName() const
{
    int const number = mChannel + 1;
    if (mWay >= 0)
        return Formatted("SM PEQ HUB ZN SEC XO %02d %02d", mWay + 1, number);
    char const* where = mLocation == PEQ_LOCATION_INPUT ? "IP" : mLocation == PEQ_LOCATION_ZONE ? "ZN" : "ZN SEC";
    char name[NAME_SIZE];
    std::snprintf(name, sizeof name, "SM PEQ HUB %s %02d", where, number);
    return QByteArray(name);
}

// Numbers are 1-based and the crossover comes before the way: channel 2, way 1 gives "XOver 03 Way
// 02".
QByteArray cPEQBandDriverInterface::IntermediateName() const
{
    int const number = mChannel + 1;
    if (mWay >= 0)
        return Formatted("Second Parametric EQ,, XOver %02d Way %02d - Intermediate", number, mWay + 1);
    switch (mLocation) {
    case PEQ_LOCATION_INPUT: return Formatted("Parametric EQ, Input Channel %02d - Intermediate", number);
    case PEQ_LOCATION_ZONE: return Formatted("Parametric EQ, Zone Channel %02d - Intermediate", number);
    // Leaves the switch for the return below, so the function ends in a return for any location.
    case PEQ_LOCATION_ZONE_SECOND: break;
    }
    return Formatted("Second Parametric EQ, Zone Channel %02d - Intermediate", number);
}

// Built anew on each call, because the way count is part of the name: channel 2, way 1 of a zone
// with 3 ways gives "GEQ-PEQ, XOver Zone 03 Way 02 - 03". CreateAssignments therefore uses the
// count at the time it is called. Without a zone backend the count reads 0.
QByteArray cPEQBandDriverInterface::PlainObjectName() const
{
    int const number = mChannel + 1;
    if (mWay >= 0) {
        cZoneChannelBackend const* zone = mSystemManager.zoneChannelBackend(mChannel);
        int const ways = zone ? zone->numberOfXOvers() : 0;
        return Formatted("GEQ-PEQ, XOver Zone %02d Way %02d - %02d", number, mWay + 1, ways);
    }
    switch (mLocation) {
    case PEQ_LOCATION_INPUT: return Formatted("Parametric EQ, Input Channel %02d", number);
    case PEQ_LOCATION_ZONE: return Formatted("Parametric EQ, Zone %02d", number);
    case PEQ_LOCATION_ZONE_SECOND: break;
    }
    return Formatted("GEQ-PEQ, Zone %02d", number);
}

UWORD cPEQBandDriverInterface::PlainObjectConnectionId() const { return mPlainObject->FoundConnectionId(); }
UWORD cPEQBandDriverInterface::PlainObjectHandle() const { return mPlainObject->FoundHandle(); }
bool cPEQBandDriverInterface::IsSeekingPlainObject() const { return mPlainObject->IsSeeking(); }
bool cPEQBandDriverInterface::IsResetPending() const { return mPlainObject->IsResetPending(); }

cPEQBandDrivers* cPEQBandDriverInterface::Band(int band) const
{
    return band >= 0 && band < mBands.size() ? mBands.at(band) : nullptr;
}

// One buffer serves two paths in turn, so mHub must be retargeted before it is refilled. The
// second path, the plain object's, goes to both the words hub and the seek object, which must name
// the same unit object.
void cPEQBandDriverInterface::CreateAssignments()
{
    if (mRetired)
        return;
    cSyscallMessagesPollLocker lock;
    char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(path, IntermediateName().constData(), sizeof path);
    mHub->Retarget(path, true);
    mSystemManager.SetConnectedUnitPath(path, PlainObjectName().constData(), sizeof path);
    mWordsHub->Retarget(path, true);
    mPlainObject->Link(path);
}

void cPEQBandDriverInterface::reset()
{
    if (mRetired)
        return;
    // Under the lock, so that the lookup cannot end between the check and the request.
    cSyscallMessagesPollLocker lock;
    // A lookup still under way passes this test too; the seek object then holds the request.
    if (!mPlainObject->IsFound() && !mPlainObject->IsSeeking()) {
        TRACE_ERR("PEQ reset of %s: the unit's PEQ has not been found", PlainObjectName().constData());
        return;
    }
    mPlainObject->SendResetMessage();
}

// Each bypass value is copied only if both PEQs have that driver, and bands are paired by number
// up to the shorter list.
void cPEQBandDriverInterface::CopyFrom(cPEQBandDriverInterface const* other)
{
    if (!other || other == this)
        return;
    if (mBypass && other->mBypass)
        mBypass->setValue(other->mBypass->value());
    for (int band = 0; band < mBands.size() && band < other->mBands.size(); ++band)
        mBands.at(band)->CopyFrom(other->mBands.at(band));
}

// Also called from the constructor while mBands is still filling, hence the check against its
// present size. fixedType stays 0, so a band without a type driver reads type 0.
cHubPEQDriverInterface::sBandDrivers cPEQBandDriverInterface::BandDrivers(uint band) const
{
    sBandDrivers d;
    if (band >= uint(mBands.size()))
        return d;
    cPEQBandDrivers const* b = mBands.at(int(band));
    d.gain = b->gainDriver();
    d.frequency = b->frequencyDriver();
    d.width = b->widthDriver();
    d.type = b->bandTypeDriver();
    d.bypass = b->bypassDriver();
    return d;
}

uint cPEQBandDriverInterface::BandCount() const { return qMin(BANDS, uint(mBands.size())); }

char const* cPEQBandDriverInterface::FilterName() const { return mHub ? mHub->GetName() : "PEQ"; }

// Each band takes 28 bytes, high byte first: five 4-byte coefficients at 0, gain at 20, frequency
// at 22, width at 24, type at 26 and bypass at 27. Band 2 thus starts at byte 56 and its gain at
// 76. The last byte, the PEQ bypass, is not read here.
void cPEQBandDriverInterface::PublishedRecordChanged(QList<int> const& bytes)
{
    if (mRetired)
        return;
    // Must come before any byte is read, as QList::at needs an index within the list. A longer
    // record is accepted and its extra bytes ignored.
    if (bytes.size() < ALL_BANDS_RECORD_LENGTH) {
        TRACE_ERR("%s: all-bands record of %d bytes ignored (%d expected)", mWordsHub->GetName(), int(bytes.size()),
                  ALL_BANDS_RECORD_LENGTH);
        return;
    }
    // The list holds ints; the mask keeps the low eight bits, so -1 reads as 255.
    auto byte = [&](int at) { return UBYTE(bytes.at(at) & 0xFF); };
    auto word = [&](int at) { return UWORD((byte(at) << 8) | byte(at + 1)); };
    for (uint band = 0; band < BANDS; ++band) {
        int const at = int(band) * 28;
        sPublishedBand& p = mPublished[band];
        // Joins two words into one coefficient, 0x0012 and 0x3456 giving 0x00123456. The high word
        // is made unsigned before the shift so that its top bit is not shifted into the sign of an
        // int.
        for (int k = 0; k < 5; ++k)
            p.words[k] = SLONG((quint32(word(at + 4 * k)) << 16) | word(at + 4 * k + 2));
        // The record carries the gain as a GAIN already, whereas the driver's network value needs
        // UWORDToGain before the two can be compared.
        p.gain = GAIN(word(at + 20));
        p.frequency = word(at + 22);
        p.width = word(at + 24);
        p.type = byte(at + 26);
        p.bypassed = byte(at + 27) != 0;
        // Set before CheckPublished, which skips a band that is not valid. Clearing confirmed
        // starts the comparison afresh for the new record.
        p.valid = true;
        p.confirmed = false;
        CheckPublished(band);
    }
    emit BandSectionsChanged();
}

// The record and the drivers' values may arrive in either order, so a difference before the first
// match is tolerated. Say a record brings a new gain while the driver has the old one: the words
// are kept, and confirmed once the driver catches up. A later edit makes them invalid, and setting
// the old gain again does not revive them; only the next record does.
void cPEQBandDriverInterface::CheckPublished(uint band)
{
    if (band >= BANDS || int(band) >= mBands.size() || !mPublished[band].valid)
        return;
    cPEQBandDrivers const* b = mBands.at(int(band));
    sPublishedBand& p = mPublished[band];
    // A missing driver counts as a difference, so such a band is never confirmed.
    bool const same = b->gainDriver() && UWORDToGain(b->gainDriver()->networkValue()) == p.gain &&
                      b->frequencyDriver() && b->frequencyDriver()->networkValue() == p.frequency &&
                      b->widthDriver() && b->widthDriver()->networkValue() == p.width && b->bandTypeDriver() &&
                      b->bandTypeDriver()->value() == p.type && b->bypassDriver() && b->bypassDriver()->value() == p.bypassed;
    if (same)
        p.confirmed = true;
    else if (p.confirmed)
        p.valid = false;
}

// The pointer leads into mPublished, whose contents the next record overwrites, so callers use it
// at once and do not keep it.
cPEQBandDriverInterface::sPublishedBand const* cPEQBandDriverInterface::Published(uint band, GAIN gain, UWORD freq,
                                                                                   UWORD width, UBYTE type,
                                                                                   bool bypassed) const
{
    if (band >= BANDS)
        return nullptr;
    sPublishedBand const& p = mPublished[band];
    bool const same = p.gain == gain && p.frequency == freq && p.width == width && p.type == type && p.bypassed == bypassed;
    return p.valid && same ? &p : nullptr;
}

// Compares with the band's present bypass state, so it can be true for a bypassed band as well as
// for an active one.
bool cPEQBandDriverInterface::UsesPublishedWords(uint band) const
{
    if (band >= BANDS || int(band) >= mBands.size())
        return false;
    cPEQBandDrivers const* b = mBands.at(int(band));
    if (!b->gainDriver() || !b->frequencyDriver() || !b->widthDriver() || !b->bandTypeDriver() || !b->bypassDriver())
        return false;
    return Published(band, UWORDToGain(b->gainDriver()->networkValue()), b->frequencyDriver()->networkValue(),
                     b->widthDriver()->networkValue(), b->bandTypeDriver()->value(), b->bypassDriver()->value()) != nullptr;
}

namespace
{
// The words must be in the record's order: b0, b1, b2, a1, a2. The scale is held as a double so
// that the division keeps the fraction instead of cutting it off as integers would.
void SectionOfLongs(SLONG const words[5], sPEQBandSection& section)
{
    double const scale = cBiquadFunctions::COEFF_WORD_SCALE;
    section.b0 = words[0] / scale;
    section.b1 = words[1] / scale;
    section.b2 = words[2] / scale;
    section.a1 = words[3] / scale;
    section.a2 = words[4] / scale;
    section.sampleRate = cBiquadFunctions::SAMPLE_RATE;
}

// The words the unit sends its DSP, read back as coefficients.
void SectionOfWords(sBiquadWords const& words, sPEQBandSection& section)
{
    double const scale = cBiquadFunctions::COEFF_WORD_SCALE;
    section.b0 = words.b0 / scale;
    section.b1 = words.b1 / scale;
    section.b2 = words.b2 / scale;
    section.a1 = words.a1 / scale;
    section.a2 = words.a2 / scale;
    section.sampleRate = cBiquadFunctions::SAMPLE_RATE;
}
} // namespace

// Passes false for bypass, so words published for a bypassed band are not taken for its active
// curve. The published settings are compared with the frequency as given, before it is limited for
// the design. On failure section is left untouched.
bool cPEQBandDriverInterface::GetBandSection(uint band, GAIN gain, UWORD freq, UWORD width, UBYTE type,
                                             sPEQBandSection& section) const
{
    if (band >= BANDS)
        return false;
    // The plain object's own words while the band has the settings they came with (its
    // defaults are its own flat sections, not the intermediate's design of those settings).
    if (sPublishedBand const* p = Published(band, gain, freq, width, type, false)) {
        SectionOfLongs(p->words, section);
        return true;
    }
    // The unit designs within the band's range (the whole audio range on every unit PEQ).
    freq = qBound(FREQUENCY_MIN, freq, FREQUENCY_MAX);
    sBiquadWords words;
    // The band number goes in with the settings because it affects the design, so two bands with
    // equal settings may get different words.
    if (!cBiquadFunctions().PEQBandWords(int(band), type, gain, freq, width, words))
        return false;
    SectionOfWords(words, section);
    return true;
}

// The caller gives no gain, yet a published band matches only with its gain, so the present one is
// read from the driver. Without a gain driver the published words are passed over and the flat
// design is used.
bool cPEQBandDriverInterface::GetBypassedBandSection(uint band, UWORD freq, UWORD width, UBYTE type,
                                                     sPEQBandSection& section) const
{
    if (band >= BANDS)
        return false;
    if (int(band) < mBands.size() && mBands.at(int(band))->gainDriver()) {
        GAIN const gain = UWORDToGain(mBands.at(int(band))->gainDriver()->networkValue());
        if (sPublishedBand const* p = Published(band, gain, freq, width, type, true)) {
            SectionOfLongs(p->words, section);
            return true;
        }
    }
    // Limits the frequency for the design only: 5000 becomes 10699 and 60000 becomes 56622.
    freq = qBound(FREQUENCY_MIN, freq, FREQUENCY_MAX);
    sBiquadWords words;
    // A flat section is designed without band number or gain; a type that has none returns false
    // and leaves section as it was.
    if (!cBiquadFunctions().PEQFlatWords(type, freq, width, words))
        return false;
    SectionOfWords(words, section);
    return true;
}
