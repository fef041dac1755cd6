/*
 * Keeps the chromatic meter's settings in step between the unit and QML. The constructor asks the
 * system manager for the unit object's path, starts the seek with it and opens the hub on the same
 * path, then hands each step object its three hub drivers. A colour comes in through a driver's
 * valueChanged, passes ColourOf and is cached as a QColor; a colour picked by index goes out
 * through the driver. The reset does not use the hub: it is a message sent to the address that
 * FoundObject stored.
 */
#include "SystemManager/ProcessingPages/ChromaticMeterBackend.h"

#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

namespace
{
constexpr char const* SEEK_NAME = "SM ChromMeter SeekObject";
constexpr char const* HUB_NAME = "SM ChromMeter Hub";
constexpr char const* UNIT_OBJECT = "Chromatic Meter";
// Equals both halves of the all-ones value that mFoundAddress starts with, so reset() can test
// each half after splitting it.
constexpr UWORD NOT_FOUND = 0xFFFF;

// Entry i names the step whose parameters are THRESHOLD + i, COLOUR + i and INTENSITY + i, so the
// order here must follow the parameter order.
char const* const STEP_LABELS[cChromaticMeterBackend::NUMBER_OF_STEPS] = {
    "Upper Nominal Level", "Nominal Level", "Lower Nominal Level", "Signal Presence", "Active 'Open Mic'"};
} // namespace

// ---- one step

cChromaticMeterStepBackend::cChromaticMeterStepBackend(cChromaticMeterBackend& backend, QString const& label,
                                                       cParamHubCCDriver* level, cParamHubUBYTEDriver* intensity,
                                                       cParamHubMultiValDriver* colour)
    : cQObjectCppOwned(&backend), mBackend(backend), mLabel(label), mLevelDriver(level), mIntensityDriver(intensity),
      mColourDriver(colour)
{
    if (mColourDriver)
        connect(mColourDriver, &cParamHubMultiValDriver::valueChanged, this, &cChromaticMeterStepBackend::ColourReceived);
}

cChromaticMeterStepBackend::~cChromaticMeterStepBackend() = default;

void cChromaticMeterStepBackend::ColourReceived()
{
    QColor const colour = cChromaticMeterBackend::ColourOf(mColourDriver->value(), "step colour");
    // ColourOf gives an invalid colour in two cases. A short value leaves mColour alone; three
    // bytes with one out of range replace it with the invalid colour, and mappedColour() then
    // answers -1.
    if (!colour.isValid() && mColourDriver->value().size() < 3)
        return;
    mColour = colour;
    emit mappedColourChanged();
}

int cChromaticMeterStepBackend::mappedColour() const
{
    // An invalid QColor still reports black from rgb(), so without this test a step that has
    // received nothing would match the last table entry, "Off".
    if (!mColour.isValid())
        return -1;
    // Only an exact match counts: FF 66 00 gives index 2, while FF 67 00 gives -1.
    QList<QColor> const table = cChromaticMeterBackend::mappedColours();
    for (int i = 0; i < table.size(); ++i)
        if (table.at(i).rgb() == mColour.rgb())
            return i;
    return -1;
}

void cChromaticMeterStepBackend::setMappedColour(int index)
{
    QList<QColor> const table = cChromaticMeterBackend::mappedColours();
    if (index < 0 || index >= table.size()) {
        TRACE_ERR("%s: no colour %d in the table; ignored", qPrintable(mLabel), index);
        return;
    }
    if (!mColourDriver)
        return;
    QColor const c = table.at(index);
    // mColour is not touched here; it changes only in ColourReceived, when the driver reports a
    // value.
    mColourDriver->setValue({c.red(), c.green(), c.blue()});
}

// ---- the backend

cChromaticMeterBackend::cChromaticMeterBackend(cSystemManager& systemManager)
    : cQObjectCppOwned(nullptr), cSeekObject(SEEK_NAME, 0, false, 0), mSystemManager(systemManager)
{
    // Held in a named local because both calls below use its constData pointer, which would dangle
    // if it came from a temporary.
    QByteArray const path(mSystemManager.ConnectedUnitPath(UNIT_OBJECT));
    SeekObject(path.constData());
    mHub = new cParamHub(HUB_NAME, path.constData(), HUB_PARAMETERS);
    for (int i = 0; i < NUMBER_OF_STEPS; ++i) {
        // Step 0 takes 0x1000, 0x100A and 0x1005, step 4 takes 0x1004, 0x100E and 0x1009. That
        // leaves 0x100F, the LED colour, which is requested only when live updates are switched
        // on.
        cParamHubCCDriver* level = mHub->GainDriverForParam(UWORD(THRESHOLD + i), THRESHOLD_MIN, THRESHOLD_MAX, false);
        cParamHubUBYTEDriver* intensity = mHub->UBYTEDriverForParam(UWORD(INTENSITY + i));
        cParamHubMultiValDriver* colour = mHub->MultiUBYTEDriverForParam(UWORD(COLOUR + i), 3);
        mSteps.append(new cChromaticMeterStepBackend(*this, QString::fromLatin1(STEP_LABELS[i]), level, intensity,
                                                     colour));
    }
}

cChromaticMeterBackend::~cChromaticMeterBackend() = default;

void cChromaticMeterBackend::UnregisterAndDeleteLater()
{
    if (mHub)
        mHub->UnregisterAndDeleteLater();
    // deleteLater leaves the object alive until the event loop runs again. With these two pointers
    // null, setCurrentStatusUpdatesActive returns at once and currentStatus answers black in that
    // time.
    mHub = nullptr;
    mLiveColourDriver = nullptr;
    Unregister();
    deleteLater();
}

// Runs parallel to mappedColours(): an index picked from these labels selects the colour at the
// same place there, so both lists must change together.
QStringList cChromaticMeterBackend::mappedColourLabels()
{
    static QStringList const labels = {QStringLiteral("White"),  QStringLiteral("Red"),
                                       QStringLiteral("Orange"), QStringLiteral("Orange/Yellow"),
                                       QStringLiteral("Yellow"), QStringLiteral("Green"),
                                       QStringLiteral("Green/Blue"), QStringLiteral("Blue"),
                                       QStringLiteral("Blue/Red"), QStringLiteral("Off")};
    return labels;
}

QList<QColor> cChromaticMeterBackend::mappedColours()
{
    // These bytes are both what setMappedColour sends and what mappedColour compares with. If a
    // shade is altered, a unit still holding the old bytes reads as -1.
    static QList<QColor> const colours = {QColor(0xCC, 0xCC, 0xCC), QColor(0xFF, 0x00, 0x00), QColor(0xFF, 0x66, 0x00),
                                          QColor(0xD2, 0x9F, 0x00), QColor(0xCC, 0xCC, 0x00), QColor(0x00, 0xD2, 0x00),
                                          QColor(0x00, 0x99, 0x63), QColor(0x00, 0x00, 0xFF), QColor(0x80, 0x00, 0xFF),
                                          QColor(0x00, 0x00, 0x00)};
    return colours;
}

QColor cChromaticMeterBackend::ColourOf(QList<int> const& rgb, char const* what)
{
    if (rgb.size() < 3) {
        TRACE_ERR("%s: %s of %d bytes; dropped", HUB_NAME, what, int(rgb.size()));
        return QColor();
    }
    for (int i = 0; i < 3; ++i)
        if (rgb.at(i) < 0 || rgb.at(i) > 255)
            return QColor();
    return QColor(rgb.at(0), rgb.at(1), rgb.at(2));
}

QColor cChromaticMeterBackend::currentStatus() const
{
    return mLiveColourDriver ? mLiveColour : QColor(Qt::black);
}

void cChromaticMeterBackend::setCurrentStatusUpdatesActive(bool active)
{
    // The live driver pointer is itself the on/off state. Returning when nothing changes also
    // keeps a second connection from being made to the LED driver.
    if (!mHub || active == currentStatusUpdatesActive())
        return;
    if (active) {
        mHub->SetSyncForParam(LED_COLOUR, false);
        mLiveColourDriver = mHub->MultiUBYTEDriverForParam(LED_COLOUR, 3);
        if (!mLiveColourDriver)
            return;
        // Starts from black, so the colour left from an earlier activation is not shown before the
        // first new value arrives.
        mLiveColour = QColor(Qt::black);
        connect(mLiveColourDriver, &cParamHubMultiValDriver::valueChanged, this, [this] {
            QColor const colour = ColourOf(mLiveColourDriver->value(), "LED colour");
            if (!colour.isValid())
                return;
            mLiveColour = colour;
            emit currentStatusChanged();
        });
    } else {
        mLiveColourDriver = nullptr;
        mHub->ClearParam(LED_COLOUR);
    }
    // currentStatus() also depends on the driver pointer, falling back to black without it, so
    // both properties must be announced.
    emit currentStatusUpdatesActiveChanged();
    emit currentStatusChanged();
}

bool cChromaticMeterBackend::UnitObjectFound() const { return mFoundAddress.load() != 0xFFFFFFFFu; }

void cChromaticMeterBackend::reset()
{
    // Loaded once, so both halves belong to the same find: 0x00120034 splits into connection
    // 0x0012 and handle 0x0034.
    quint32 const address = mFoundAddress.load();
    UWORD const connection = UWORD(address >> 16);
    UWORD const handle = UWORD(address & 0xFFFF);
    if (connection == NOT_FOUND || handle == NOT_FOUND) {
        TRACE("%s not found yet; reset not sent", UNIT_OBJECT);
        return;
    }
    // Held until the function returns, so the message is filled and sent under the lock.
    cSyscallMessagesPollLocker lock;
    cTWNetMessage message;
    message.mConnectionId = connection;
    message.mDestination = handle;
    message.mSource = GetHandle();
    message.mMethod = M_ALL_COPY_DEFAULT_TO_CURRENT_STORE;
    message.SetLength(0);
    SyscallSendMessage(message);
}

void cChromaticMeterBackend::FoundObject(char const*, UWORD connectionId, UWORD handle)
{
    // Both ids go into one atomic word, so a reader on another thread cannot pair a new connection
    // with an old handle. The cast comes before the shift because a UWORD would otherwise be
    // promoted to a signed int.
    mFoundAddress.store((quint32(connectionId) << 16) | handle);
}
