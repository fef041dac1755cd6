/*
 * Mirrors the front panel of a connected unit: drivers stand for its keys and LEDs, and its screen
 * messages are drawn into an image. The constructor makes all drivers before CreateAssignments
 * links them, because that method walks the finished lists. Screen data enters through
 * EntrypointMessage, is drawn part by part into the working image, and is copied to the shown
 * image when the last part arrives. screen() hands out copies of the shown image under the same
 * mutex. Teardown unregisters the object and destroys the drivers under the message-poll lock.
 */
#include "SystemManager/UtilityPages/FrontPanelBackend.h"

#include "SystemManager/SystemManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QByteArray>
#include <QMutexLocker>
#include <QQmlEngine>

namespace
{
// Gives names such as "SM Front Panel Switch 3" and "SM Front Panel LED 3", so a key and its LED
// share the number but not the name.
QByteArray DriverName(char const* kind, QByteArray const& which)
{
    return QByteArrayLiteral("SM Front Panel ") + kind + ' ' + which;
}
} // namespace

cFrontPanelBackend::cFrontPanelBackend(cSystemManager& systemManager)
    : QObject(nullptr), cNetObject(NAME, NUMBER_OF_PARAMETERS), mSystemManager(systemManager),
      mSwitches(new QQmlObjectListModel<cQtBooleanSwitchDriver>(this)),
      mLeds(new QQmlObjectListModel<cQtIntegerSwitchDriver>(this)),
      mWorkingImage(SCREEN_WIDTH, SCREEN_HEIGHT, QImage::Format_RGB32)
{
    setObjectName(QString::fromLatin1(NAME));
    // QML may take over and delete an object that has no parent; this keeps the lifetime with the
    // C++ side.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // A new QImage holds uninitialised memory, so it starts as opaque black until messages cover
    // it.
    mWorkingImage.fill(0xFF000000u);
    auto key = [this](QByteArray const& which) {
        auto* driver = new cQtBooleanSwitchDriver(DriverName("Switch", which).constData(), POLL_DIVISOR, true, this);
        // A click quicker than the driver's poll still presses and releases the unit's key.
        driver->SetSendsEveryChange(true);
        QQmlEngine::setObjectOwnership(driver, QQmlEngine::CppOwnership);
        return driver;
    };
    mUp = key("Up");
    mDown = key("Down");
    mSelect = key("Select");
    int const keys = systemManager.numberOfFrontPanelSwitchesAndLEDs();
    // Counts from 1 for the names, while the list index is k - 1; CreateAssignments derives
    // parameters and LED names from that index.
    for (int k = 1; k <= keys; ++k) {
        QByteArray const number = QByteArray::number(k);
        mSwitches->append(key(number));
        auto* led = new cQtIntegerSwitchDriver(DriverName("LED", number).constData(), POLL_DIVISOR, true, this);
        QQmlEngine::setObjectOwnership(led, QQmlEngine::CppOwnership);
        mLeds->append(led);
    }
    CreateAssignments();
}

cFrontPanelBackend::~cFrontPanelBackend()
{
    cSyscallMessagesPollLocker lock;
    // The list models are child objects that go in the QObject destructor, after this body, so
    // they can still be walked here.
    DestroyDrivers();
    Unregister();
}

void cFrontPanelBackend::CreateAssignments()
{
    char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    cSyscallMessagesPollLocker lock;
    // All names share the one path buffer, so it holds just the path of the latest call.
    auto unit = [&](char const* name) -> char const* {
        mSystemManager.SetConnectedUnitPath(path, name, sizeof path);
        return path;
    };
    // The unit in this process is complete when the page opens: an object it lacks is not
    // waited for (which would hold the later links back and log each as a failure).
    auto link = [&](cSwitchBaseDriver* driver, char const* name, UWORD method) {
        unit(name);
        // Only a local path is looked up, and only when there is a router to ask; a remote one is
        // linked without this check.
        if (!cSystemBuilder::IsRemotePath(path) && gRegistryRouter && gRegistryRouter->FindHandle(path) == INVALID_HANDLE) {
            TRACE_HIST("\"%s\": the unit has no \"%s\"; not linked", NAME, path);
            return;
        }
        driver->Link(path, method, 0, 1, true);
    };
    link(mUp, "Unit Front Panel Up Switch", KEY_PARAMETER);
    link(mDown, "Unit Front Panel Down Switch", KEY_PARAMETER);
    link(mSelect, "Unit Front Panel Select Switch", KEY_PARAMETER);
    // Soft keys are consecutive parameters of one object: index 0 is 4099, and index 15 is 4114,
    // the last number below the screen parameters.
    for (int i = 0; i < mSwitches->count(); ++i)
        link(mSwitches->at(i), UNIT_FRONT_PANEL, UWORD(FIRST_SOFT_KEY + i));
    for (int i = 0; i < mLeds->count(); ++i) {
        char name[32];
        // Each LED is an object of its own, numbered from 01: index 0 gives "Unit Front Panel LED
        // 01", 23 characters and the terminator in 32 bytes.
        qsnprintf(name, sizeof name, "Unit Front Panel LED %02d", i + 1);
        link(mLeds->at(i), name, KEY_PARAMETER);
    }
    if (!gSystemBuilder)
        return;
    // The screen comes as datagrams: a lost part is made good by the next update. The sync
    // on the last part makes the unit send its whole screen at its next tick.
    unit(UNIT_FRONT_PANEL);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand(path, SCREEN_PART, NAME, SCREEN_PART, false, false, true), false);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand(path, SCREEN_LAST_PART, NAME, SCREEN_LAST_PART, true, false, true), false);
}

void cFrontPanelBackend::DestroyDrivers()
{
    for (cQtBooleanSwitchDriver* driver : {mUp, mDown, mSelect})
        if (driver)
            driver->DestroyDriver();
    for (int i = 0; i < mSwitches->count(); ++i)
        mSwitches->at(i)->DestroyDriver();
    for (int i = 0; i < mLeds->count(); ++i)
        mLeds->at(i)->DestroyDriver();
}

void cFrontPanelBackend::UnregisterAndDeleteLater()
{
    {
        cSyscallMessagesPollLocker lock;
        // From here until the event loop deletes the object, EntrypointMessage drops screen
        // messages.
        mRetired = true;
        Unregister();
        DestroyDrivers();
    }
    deleteLater();
}

QImage cFrontPanelBackend::screen() const
{
    QMutexLocker lock(&mMutex);
    // A deep copy gives the caller pixels of its own; the copy of a null image is null again.
    return mShownImage.copy();
}

void cFrontPanelBackend::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != SCREEN_PART && message.mMethod != SCREEN_LAST_PART) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    // The order of the tests matters: each part is drawn by the middle one, but only an intact
    // last part goes on to be shown. After a damaged last part the previous picture stays up.
    if (mRetired || !TakeScreenMessage(message) || message.mMethod != SCREEN_LAST_PART)
        return;
    {
        QMutexLocker lock(&mMutex);
        // The working image is not cleared afterwards, so an update that covers a few rectangles
        // leaves the rest of the picture standing.
        mShownImage = mWorkingImage.copy();
    }
    // Emitted with the mutex released, as a directly connected receiver that calls screen() would
    // otherwise lock it twice.
    emit screenChanged();
}

bool cFrontPanelBackend::TakeScreenMessage(cTWNetMessage const& message)
{
    return DrawScreenMessage(mWorkingImage, message.GetDataBuffer(), message.GetLength());
}

bool cFrontPanelBackend::DrawScreenMessage(QImage& screen, UBYTE const* data, int length)
{
    if (length < SCREEN_HEADER_LENGTH) {
        TRACE_ERR("\"%s\": screen message of %d bytes has no header; ignored", NAME, length);
        return false;
    }
    int const x = data[0];
    int const y = data[1];
    int const w = data[2];
    int const h = data[3];
    // Each header field is one byte, so the sum is at most 4 + 3 * 255 * 255 = 195079 and cannot
    // overflow. A 10 x 8 rectangle needs 244 bytes; one of zero width or height needs just the
    // header and draws nothing.
    int const needed = SCREEN_HEADER_LENGTH + 3 * w * h;
    if (length < needed) {
        TRACE_ERR("\"%s\": screen message for %d x %d pixels at (%d, %d) has %d bytes, %d needed; ignored", NAME, w,
                  h, x, y, length, needed);
        return false;
    }
    int const width = qMin(screen.width(), SCREEN_WIDTH);
    int const height = qMin(screen.height(), SCREEN_HEIGHT);
    UBYTE const* pixel = data + SCREEN_HEADER_LENGTH;
    for (int c = 0; c < w; ++c) {
        int const column = x + c;
        // The pointer moves on in the loop header, so a skipped pixel still uses up its three
        // bytes. With x = 158 and w = 4, columns 158 and 159 are drawn and the other two are read
        // past.
        for (int r = 0; r < h; ++r, pixel += 3) {
            int const row = y + r;
            if (column >= width || row >= height)
                continue;
            // The bytes 12 34 56 (hex) become 0xFF123456. The cast below needs an image with 32
            // bits per pixel.
            QRgb const colour = 0xFF000000u | (QRgb(pixel[0]) << 16) | (QRgb(pixel[1]) << 8) | QRgb(pixel[2]);
            reinterpret_cast<QRgb*>(screen.scanLine(row))[column] = colour;
        }
    }
    return true;
}
