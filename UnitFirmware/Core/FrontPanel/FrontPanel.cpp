/*
 * Runs a unit's front panel: its keys, LEDs, small screen and the stored settings that decide what
 * each soft key and LED does. Key drivers reach the panel as linked messages through
 * EntrypointMessage, which moves round a ring of built-in screens or passes the key to the soft
 * control that owns the screen. Settings live in storage cells, and the soft controls are rebuilt
 * from them whenever a record or the mixer configuration changes. Drawing goes through one
 * UpdateScreen, which feeds the display, the network watchers and a local copy. ActionTick drives
 * animation, refreshes and deferred sends.
 */
#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"

#include "UnitFirmware/Core/BoardSetup.h"
#include "UnitFirmware/Core/FrontPanel/FPSarnelSceneHeaderGetter.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelDriver.h"
#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"
#include "UnitFirmware/Core/StatusMonitors.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/VBBoxTovemark.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqClockControl.h"
#include "UnitFirmware/Core/VBIdentification.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// The same method number serves both directions: key drivers send their state from it and LED
// drivers receive theirs on it.
constexpr UWORD KEY_PARAMETER = PARAMETER_BASE;
// These bits lie below 0x100, where the masks of the numbered soft keys begin.
constexpr UWORD UP_MASK = 0x40;
constexpr UWORD DOWN_MASK = 0x80;
constexpr UWORD SELECT_MASK = 0x20;

QRect Row(int top, int bottom) { return cPanelImage::Corners(0, top, cPanelImage::WIDTH - 1, bottom); }

// One decimal is kept, so 41.26 is shown as 41.3 with the degree sign and C.
QString Temperature(double celsius) { return QString::number(celsius, 'f', 1) + QChar(0xB0) + QLatin1Char('C'); }

// A record as it lies in its cell (the cell holds the record's own bytes).
cUnitSoftControlSetting ReadCell(UBYTE const* cell)
{
    // The cell is copied raw over the base part of the setting, so the stored form is the memory
    // layout of cSoftControlSetting, and changing that type changes what existing cells mean. A
    // null cell gives a default setting.
    cUnitSoftControlSetting setting;
    if (cell)
        std::memcpy(static_cast<void*>(static_cast<cSoftControlSetting*>(&setting)), cell, sizeof(cSoftControlSetting));
    return setting;
}

} // namespace

cFrontPanel::cFrontPanel(cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration,
                         UBYTE numberOfSlots, cAXIToSPIVideoController& videoController, cVBBoxTovemark* box,
                         cHWGPIODriverBase* gpio, cLinuxMemoryMapper& mapper)
    : cNetObject(OBJECT_NAME, NUMBER_OF_PARAMETERS, true), mMixerConfiguration(mixerConfiguration),
      mVideoController(videoController), mBox(box), mGPIO(gpio),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, OBJECT_NAME)
{
    // The parameters and the status record are laid out for eight slots, whatever the model.
    if (numberOfSlots != SLOTS)
        TRACE("%s: %d soft-key slots asked for; the panel keeps %d", OBJECT_NAME, numberOfSlots, SLOTS);
    // Made before the soft controls, since each of them is handed this pointer when it is created.
    mSceneHeaderGetter = new cFPSarnelSceneHeaderGetter(cFPSarnelSceneHeaderGetter::OBJECT_NAME, "", this);

    // One cell for each pair of kind and slot, all taken before Close decides whether the stored
    // contents can be used.
    for (int k = 0; k < 3 * SLOTS; ++k)
        mCells.Take(sizeof(cSoftControlSetting));
    // When Close fails, every cell gets a default record before sealing, so the soft controls
    // created below never read leftover bytes.
    if (!mCells.Close()) {
        mFreshStore = true;
        cSoftControlSetting const unused;
        for (int k = 0; k < 3 * SLOTS; ++k)
            std::memcpy(mCells.Cell(size_t(k)), static_cast<void const*>(&unused), sizeof unused);
        mCells.Seal();
    }

    // Without a box the driver is set up as for a unit that is not the sixteen channel one.
    bool const sixteenChannel = mBox && mBox->GetUnitType() == nZRXUnitType::ZRX_16_DUNMOLE;
    mDriver = new cFrontPanelDriver(sixteenChannel, mapper);

    // Blanks the display and the local copy together, so both start from the same picture.
    cPanelImage const black;
    UpdateScreen(black, cPanelImage::Screen());
    mScreenOwner = NO_OWNER;
    // Every slot starts out recall safe, so the conditional form of SetStatus changes nothing
    // until SetSceneFilters clears some flags.
    for (int i = 0; i < SLOTS; ++i)
        mSwitchRecallSafe[i] = mLEDRecallSafe[i] = true;
    // The drivers and soft controls are made first; CreateAssignments then links them by name.
    CreateFrontPanelSwitchesAndLEDs();
    CreateAssignments();
}

cFrontPanel::~cFrontPanel()
{
    // Everything built on mDriver or handed mSceneHeaderGetter is deleted here and just below,
    // before those two objects go.
    for (int i = 0; i < SLOTS; ++i) {
        delete mKeySwitches[i];
        mKeySwitches[i] = nullptr;
        delete mLEDDrivers[i];
        mLEDDrivers[i] = nullptr;
        DestroySoftSwitch(i);
        DestroySoftLED(i);
    }
    delete mSelectSwitch;
    delete mDownSwitch;
    delete mUpSwitch;
    mSelectSwitch = mDownSwitch = mUpSwitch = nullptr;
    delete mDriver;
    mDriver = nullptr;
    Unregister();
    delete mSceneHeaderGetter;
    mSceneHeaderGetter = nullptr;
}

// ---- records and soft controls ----

cUnitSoftControlSetting cFrontPanel::Record(eKind kind, int slot) const
{
    // A slot out of range gives a default record instead of touching the cells.
    return InSlots(slot) ? ReadCell(Cell(kind, slot)) : cUnitSoftControlSetting();
}

void cFrontPanel::StoreRecord(eKind kind, int slot, cSoftControlSetting const& setting)
{
    // The slot must already be in range here. Names and informs are built by reading the cell
    // back, so store first and call ControlName or InformRecord afterwards.
    std::memcpy(Cell(kind, slot), static_cast<void const*>(&setting), sizeof setting);
}

UWORD cFrontPanel::SettingMethod(eKind kind, int slot) const
{
    UWORD const first = kind == PRESS ? METHOD_FIRST_PRESS_SETTING
                                      : kind == RELEASE ? METHOD_FIRST_RELEASE_SETTING : METHOD_FIRST_LED_SETTING;
    return UWORD(first + slot);
}

void cFrontPanel::InformRecord(eKind kind, int slot)
{
    // The message is packed from the stored record, not from an argument, so it tells the others
    // what the cell now holds. The connection and source are marked invalid because the message
    // answers no particular sender.
    cTWNetMessage inform;
    Record(kind, slot).SetLengthAndPackMessage(inform);
    inform.mConnectionId = INVALID_CONNECTION_ID;
    inform.mSource = INVALID_HANDLE;
    inform.mMethod = SettingMethod(kind, slot);
    InformOtherObjects(inform);
}

QByteArray cFrontPanel::ControlName(eKind kind, int slot) const
{
    // Indexed by eKind, so the order of the strings must follow the values of PRESS, RELEASE and
    // LED.
    static char const* const patterns[] = {"Unit Front Panel Soft Switch Press %02d - Type = %02d",
                                           "Unit Front Panel Soft Switch Release %02d - Type = %02d",
                                           "Unit Front Panel Soft LED %02d - Type = %02d"};
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    // The name carries the slot counted from one and the function number, so it changes with the
    // record. Slot 2 with function 5 gives "Unit Front Panel Soft Switch Press 03 - Type = 05" for
    // a press.
    qsnprintf(name, sizeof name, patterns[kind], slot + 1, int(Record(kind, slot).GetFunction()));
    return QByteArray(name);
}

void cFrontPanel::CreateFrontPanelSwitchesAndLEDs()
{
    mUpSwitch = new cFrontPanelSwitchDriver("Unit Front Panel Up Switch", mDriver, UP_MASK);
    mDownSwitch = new cFrontPanelSwitchDriver("Unit Front Panel Down Switch", mDriver, DOWN_MASK);
    mSelectSwitch = new cFrontPanelSwitchDriver("Unit Front Panel Select Switch", mDriver, SELECT_MASK);
    for (int k = 1; k <= SLOTS; ++k) {
        char name[MAX_OBJECT_NAME_LENGTH + 1];
        qsnprintf(name, sizeof name, "Unit Front Panel Switch %02d", k);
        // Key k owns bit 7 + k: key 1 is 0x100, key 3 is 0x400 and key 8 is 0x8000, the last that
        // fits a UWORD.
        mKeySwitches[k - 1] = new cFrontPanelSwitchDriver(name, mDriver, UWORD(0x100 << (k - 1)));
        qsnprintf(name, sizeof name, "Unit Front Panel LED %02d", k);
        mLEDDrivers[k - 1] = new cFrontPanelLEDDriver(name, mDriver, UBYTE(k - 1));
    }
    CreateSoftSwitches();
    CreateSoftLEDs();
}

void cFrontPanel::CreateAssignments()
{
    // Without a system builder no links are made, and the keys and LEDs stay unconnected to the
    // panel.
    if (!gSystemBuilder)
        return;
    auto link = [](char const* source, UWORD sourceMethod, char const* destination, UWORD destinationMethod,
                   bool sync) {
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(source, sourceMethod, destination, destinationMethod, sync), false);
    };
    // The names here must match, letter for letter, those given in
    // CreateFrontPanelSwitchesAndLEDs, because the link is made by name alone.
    link("Unit Front Panel Up Switch", KEY_PARAMETER, OBJECT_NAME, METHOD_UP, false);
    link("Unit Front Panel Down Switch", KEY_PARAMETER, OBJECT_NAME, METHOD_DOWN, false);
    link("Unit Front Panel Select Switch", KEY_PARAMETER, OBJECT_NAME, METHOD_SELECT, false);
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    for (int k = 1; k <= SLOTS; ++k) {
        qsnprintf(name, sizeof name, "Unit Front Panel Switch %02d", k);
        link(name, KEY_PARAMETER, OBJECT_NAME, UWORD(METHOD_FIRST_SOFT_KEY + k - 1), false);
    }
    for (int k = 1; k <= SLOTS; ++k) {
        qsnprintf(name, sizeof name, "Unit Front Panel LED %02d", k);
        // LED links run the other way, from the panel's own LED method to the driver, and are the
        // only ones made with sync set.
        link(OBJECT_NAME, UWORD(METHOD_FIRST_LED + k - 1), name, KEY_PARAMETER, true);
    }
}

void cFrontPanel::CreateSoftSwitch(int slot)
{
    // The old pair is deleted first, so two controls with the same name do not exist side by side
    // when the record has not changed.
    DestroySoftSwitch(slot);
    QByteArray const press = ControlName(PRESS, slot);
    QByteArray const release = ControlName(RELEASE, slot);
    // The second argument tells the two apart: true for the press control, false for the release
    // control. Other code tests both pointers for null before use.
    mPress[slot] = Record(PRESS, slot).CreateSoftControl(press.constData(), true, OBJECT_NAME, mMixerConfiguration,
                                                         this, mSceneHeaderGetter, UBYTE(slot));
    mRelease[slot] = Record(RELEASE, slot).CreateSoftControl(release.constData(), false, OBJECT_NAME,
                                                             mMixerConfiguration, this, mSceneHeaderGetter, UBYTE(slot));
}

void cFrontPanel::CreateSoftLED(int slot)
{
    DestroySoftLED(slot);
    QByteArray const name = ControlName(LED, slot);
    QByteArray const press = ControlName(PRESS, slot);
    // The soft LED is given the panel's method for its slot, the one CreateAssignments links to
    // the hardware LED driver.
    mLEDs[slot] = Record(LED, slot).CreateSoftLED(name.constData(), press.constData(), OBJECT_NAME,
                                                  UWORD(METHOD_FIRST_LED + slot), mMixerConfiguration);
}

void cFrontPanel::DestroySoftSwitch(int slot)
{
    delete mPress[slot];
    mPress[slot] = nullptr;
    delete mRelease[slot];
    mRelease[slot] = nullptr;
}

void cFrontPanel::DestroySoftLED(int slot)
{
    delete mLEDs[slot];
    mLEDs[slot] = nullptr;
}

void cFrontPanel::CreateSoftSwitches()
{
    for (int i = 0; i < SLOTS; ++i)
        CreateSoftSwitch(i);
}

void cFrontPanel::CreateSoftLEDs()
{
    for (int i = 0; i < SLOTS; ++i)
        CreateSoftLED(i);
}

void cFrontPanel::NewSoftSwitchPressSetting(int slot, cSoftControlSetting const& setting)
{
    // An unchanged record keeps the existing control, along with any page it has on the screen.
    if (Record(PRESS, slot) == setting)
        return;
    // ReturnToHome calls the owner through mPress, so it must run before that control is deleted.
    if (slot == mScreenOwner)
        ReturnToHome();
    // The cell is written before the name and the new control are made, since both are read from
    // it.
    StoreRecord(PRESS, slot, setting);
    delete mPress[slot];
    QByteArray const name = ControlName(PRESS, slot);
    mPress[slot] = Record(PRESS, slot).CreateSoftControl(name.constData(), true, OBJECT_NAME, mMixerConfiguration,
                                                         this, mSceneHeaderGetter, UBYTE(slot));
}

void cFrontPanel::NewSoftSwitchReleaseSetting(int slot, cSoftControlSetting const& setting)
{
    if (Record(RELEASE, slot) == setting)
        return;
    // The page belongs to the press control, but a new release setting for the same slot closes it
    // as well.
    if (slot == mScreenOwner)
        ReturnToHome();
    StoreRecord(RELEASE, slot, setting);
    delete mRelease[slot];
    QByteArray const name = ControlName(RELEASE, slot);
    mRelease[slot] = Record(RELEASE, slot).CreateSoftControl(name.constData(), false, OBJECT_NAME,
                                                             mMixerConfiguration, this, mSceneHeaderGetter, UBYTE(slot));
}

void cFrontPanel::NewSoftLEDSetting(int slot, cSoftControlSetting const& setting)
{
    if (Record(LED, slot) == setting)
        return;
    // An LED never owns the screen, so there is no page to close first.
    StoreRecord(LED, slot, setting);
    CreateSoftLED(slot);
}

void cFrontPanel::NewMixerConfiguration()
{
    // All controls are about to be replaced, so the owner gives up the screen while it still
    // exists. The records stay as they are; only the controls made from them are new.
    if (mScreenOwner != NO_OWNER)
        ReturnToHome();
    CreateSoftSwitches();
    CreateSoftLEDs();
}

void cFrontPanel::SetSceneFilters(bool const* switchFlags, bool const* ledFlags)
{
    // A null array leaves that set of flags as it was; an array that is given must hold SLOTS
    // entries.
    for (int i = 0; i < SLOTS; ++i) {
        if (switchFlags)
            mSwitchRecallSafe[i] = switchFlags[i];
        if (ledFlags)
            mLEDRecallSafe[i] = ledFlags[i];
    }
}

// ---- screen ownership and the ring of screens ----

void cFrontPanel::ShowHome()
{
    mScreenMode = MODE_HOME;
    UpdateScreen(mHomeImage, cPanelImage::Screen());
}

void cFrontPanel::ReturnToHome()
{
    // The owner is told before mScreenOwner is cleared, since that index is the only way to find
    // it.
    if (mScreenOwner != NO_OWNER && mPress[mScreenOwner])
        mPress[mScreenOwner]->ScreenControl(false);
    mScreenOwner = NO_OWNER;
    ShowHome();
}

void cFrontPanel::RelinquishScreenControl()
{
    ReturnToHome();
}

void cFrontPanel::NewSceneHeader(UWORD scene)
{
    // Only the control that owns the screen hears of a new header; with no owner the call does
    // nothing.
    if (mScreenOwner != NO_OWNER && mPress[mScreenOwner])
        mPress[mScreenOwner]->NewSceneHeader(scene);
}

void cFrontPanel::ChangeScreens(bool down)
{
    // Down goes home, versions, IP settings, diagnostics and home again; up goes round the other
    // way. A soft key's page is outside the ring, so its mode falls to the default and nothing
    // moves.
    switch (mScreenMode) {
    case MODE_HOME:
        if (down) {
            mScreenMode = MODE_VERSIONS;
            ShowVersionsScreen();
        } else {
            mScreenMode = MODE_DIAGNOSTICS;
            ShowDiagnosticsScreen(true);
        }
        return;
    case MODE_VERSIONS:
        if (down) {
            mScreenMode = MODE_IP_SETTINGS;
            ShowIPSettingsScreen();
        } else {
            ShowHome();
        }
        return;
    case MODE_IP_SETTINGS:
        if (down) {
            mScreenMode = MODE_DIAGNOSTICS;
            ShowDiagnosticsScreen(true);
        } else {
            mScreenMode = MODE_VERSIONS;
            ShowVersionsScreen();
        }
        return;
    case MODE_DIAGNOSTICS:
        if (down) {
            ShowHome();
        } else {
            mScreenMode = MODE_IP_SETTINGS;
            ShowIPSettingsScreen();
        }
        return;
    default:
        return;
    }
}

void cFrontPanel::UpdateScreen(bool wholeScreen)
{
    // Redraws whichever built-in screen is current. Only diagnostics heeds wholeScreen, and a soft
    // key's page is left untouched.
    switch (mScreenMode) {
    case MODE_IP_SETTINGS: ShowIPSettingsScreen(); return;
    case MODE_VERSIONS: ShowVersionsScreen(); return;
    case MODE_DIAGNOSTICS: ShowDiagnosticsScreen(wholeScreen); return;
    case MODE_HOME: UpdateScreen(mHomeImage, cPanelImage::Screen()); return;
    default: return;
    }
}

// ---- drawing ----

void cFrontPanel::UpdateScreen(cPanelImage const& image, QRect const& rect)
{
    // The copy is brought up to date on every draw, whoever asked for it, because ActionTick later
    // sends it to a new watcher as the complete picture.
    mVideoController.UpdateScreen(image.Pixels(), cPanelImage::WIDTH, cPanelImage::HEIGHT, rect);
    SendScreen(image, rect);
    mScreenCopy.CopyFrom(image, rect);
}

void cFrontPanel::SendScreen(cPanelImage const& image, QRect const& rect)
{
    // Clipping comes first, so the size test and the parts below use only pixels that exist on the
    // panel.
    QRect const area = rect.intersected(cPanelImage::Screen());
    if (area.isEmpty())
        return;
    int const w = area.width(), h = area.height();
    // Each pixel costs three bytes: the 20 by 20 meter needs 1200. An area at or over the limit
    // goes as two halves, and only the second uses the last-part method, which marks the end of
    // the draw.
    if (3 * w * h < SPLIT_BYTES) {
        SendScreenPart(image, area, METHOD_SCREEN_LAST_PART);
        return;
    }
    // The halves must be equal: with 5 rows, two halves of 2 would leave one row unsent. Such a
    // draw is traced and not sent to the network.
    if (h % 2 != 0) {
        TRACE_ERR("Large Screen draws must have even number of vertical pixels");
        return;
    }
    SendScreenPart(image, QRect(area.left(), area.top(), w, h / 2), METHOD_SCREEN_PART);
    SendScreenPart(image, QRect(area.left(), area.top() + h / 2, w, h / 2), METHOD_SCREEN_LAST_PART);
}

void cFrontPanel::SendScreenPart(cPanelImage const& image, QRect const& rect, UWORD method)
{
    // The pixels of a screen nobody watches are not gathered.
    if (!HasSubscribers(method))
        return;
    int const w = rect.width(), h = rect.height();
    cTWNetMessage m(UWORD(SCREEN_HEADER_LENGTH + 3 * w * h));
    // Position and size travel as single bytes, so each must stay below 256.
    m.SetDataBufferUBYTE(UBYTE(rect.left()), 0);
    m.SetDataBufferUBYTE(UBYTE(rect.top()), 1);
    m.SetDataBufferUBYTE(UBYTE(w), 2);
    m.SetDataBufferUBYTE(UBYTE(h), 3);
    UBYTE* out = m.GetDataBuffer() + SCREEN_HEADER_LENGTH;
    // Pixels go out column by column, each from top to bottom, as red, green and blue. A receiver
    // must unpack them in that order.
    for (int c = 0; c < w; ++c)
        for (int r = 0; r < h; ++r) {
            ULONG const rgb = image.Pixel(rect.left() + c, rect.top() + r);
            *out++ = UBYTE(rgb >> 16);
            *out++ = UBYTE(rgb >> 8);
            *out++ = UBYTE(rgb);
        }
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mSource = INVALID_HANDLE;
    m.mMethod = method;
    InformOtherObjects(m);
}

void cFrontPanel::DrawInfoScreen(QString const& title, std::vector<sInfoLine> const& lines, QRect const& shown)
{
    // The picture is always drawn in full on a new image; shown only limits which part of it is
    // put out.
    cPanelImage image;
    image.Text(cPanelImage::Corners(0, 0, 159, 15), title, 14, cPanelImage::ALIGN_CENTRE);
    for (sInfoLine const& line : lines)
        image.Text(Row(line.top, line.bottom), line.text, 10, cPanelImage::ALIGN_LEFT_TOP);
    UpdateScreen(image, shown);
}

void cFrontPanel::ShowIPSettingsScreen()
{
    // Without a box or identification the screen still appears, with empty values and DHCP shown
    // as disabled.
    cVBIdentification const* id = mBox ? mBox->GetIdentification() : nullptr;
    QString const name = id ? QString::fromUtf8(id->GetUnitName()) : QString();
    bool const dhcp = id && id->GetDHCP();
    QString const address = !id ? QString() : dhcp ? id->GetDHCPIPAddress() : QString::fromLatin1(id->GetStaticIPAddress());
    std::vector<sInfoLine> lines = {
        {30, 43, QStringLiteral("DHCP - ") + (dhcp ? QStringLiteral("Enabled") : QStringLiteral("Disabled"))},
        {44, 57, QStringLiteral("IP Address - ") + address},
        {58, 71, QStringLiteral("MAC Addr - ") + (id ? id->GetMACAddress() : QString())},
    };
    // These four lines come from the static settings, so they are left out under DHCP. Each line
    // takes 14 rows, and the last ends at row 127.
    if (id && !dhcp) {
        lines.push_back({72, 85, QStringLiteral("Netmask - ") + QString::fromLatin1(id->GetSubnetMask())});
        lines.push_back({86, 99, QStringLiteral("Gateway - ") + QString::fromLatin1(id->GetDefaultGateway())});
        lines.push_back({100, 113, QStringLiteral("DNS1 - ") + QString::fromLatin1(id->GetDNSServer1())});
        lines.push_back({114, 127, QStringLiteral("DNS2 - ") + QString::fromLatin1(id->GetDNSServer2())});
    }
    DrawInfoScreen(name, lines, cPanelImage::Screen());
}

void cFrontPanel::ShowVersionsScreen()
{
    // The build date line stays empty when there is no clock control.
    cZynqClockControl const* clock = mBox ? mBox->GetClockControl() : nullptr;
    DrawInfoScreen(QStringLiteral("Versions"),
                   {{30, 43, QString::fromLatin1(cVBBox::FIRMWARE_VERSION)},
                    {44, 57, clock ? QString::fromLatin1(clock->GetBuildDate()) : QString()}},
                   cPanelImage::Screen());
}

void cFrontPanel::ShowDiagnosticsScreen(bool wholeScreen)
{
    cZynqStatusMonitor const* monitor = mBox ? mBox->GetStatusMonitor() : nullptr;
    cZynqClockControl const* clock = mBox ? mBox->GetClockControl() : nullptr;
    double const main = monitor ? monitor->GetOnChipTemperature1() : 0.0;
    double const maximum = monitor ? monitor->GetOnChipTemperature2() : 0.0;
    double const expansion1 = monitor ? monitor->GetModuleDevice0Temperature() : 0.0;
    double const expansion2 = monitor ? monitor->GetModuleDevice1Temperature() : 0.0;
    std::vector<sInfoLine> lines = {
        {30, 39, QStringLiteral("Main Zynq Temp = ") + Temperature(main)},
        {40, 49, QStringLiteral("Main Zynq Max Temp = ") + Temperature(maximum)},
    };
    // A first expansion reading of exactly 0.0, which is also the value used when there is no
    // monitor, hides both expansion lines.
    if (expansion1 != 0.0) {
        lines.push_back({50, 59, QStringLiteral("Exp Zynq1 Temp = ") + Temperature(expansion1)});
        lines.push_back({60, 69, QStringLiteral("Exp Zynq2 Temp = ") + Temperature(expansion2)});
    }
    int const fan = clock ? clock->GetFan1Speed() : 0;
    // The speed is taken as a share of 255 and cut to a whole number: 128 gives 50.19 and shows
    // 50%.
    lines.push_back({70, 92, QStringLiteral("Fans = ") + QString::number(int(fan / 255.0 * 100.0)) + QLatin1Char('%')});
    // A partial refresh puts out only the top rows and leaves whatever is drawn below them in
    // place.
    DrawInfoScreen(QStringLiteral("Diagnostics"), lines,
                   wholeScreen ? cPanelImage::Screen() : QRect(0, 0, cPanelImage::WIDTH, DIAGNOSTICS_REFRESH_ROWS));
}

void cFrontPanel::DrawChromaticMeter(UBYTE red, UBYTE green, UBYTE blue)
{
    cPanelImage image;
    // Only this square is put out, so the text already on the diagnostics screen is not
    // overwritten by the otherwise empty image.
    QRect const meter(70, 100, 20, 20);
    image.Ellipse(meter, (ULONG(red) << 16) | (ULONG(green) << 8) | blue, cPanelImage::BLACK);
    UpdateScreen(image, meter);
}

void cFrontPanel::SetRGBLED(UBYTE red, UBYTE green, UBYTE blue)
{
    // The colour is kept in every mode, but drawn only while diagnostics is showing.
    mRGB[0] = red;
    mRGB[1] = green;
    mRGB[2] = blue;
    if (mScreenMode == MODE_DIAGNOSTICS)
        DrawChromaticMeter(red, green, blue);
}

ULONG cFrontPanel::GetQtColourFromColour(UBYTE code)
{
    // Bit 0 of the code is red, bit 1 green and bit 2 blue, each fully on or off: 3 is yellow and
    // 5 is magenta. Codes above 7 give black.
    static ULONG const colours[] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u,
                                    0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFFFFu};
    return code < 8 ? colours[code] : colours[0];
}

void cFrontPanel::DrawSplashFrame(int frameNumber, cPanelImage& image)
{
    // The maker's letters, and a bar in the keys' colours sweeping beneath them.
    int const frame = ((frameNumber % SPLASH_FRAMES) + SPLASH_FRAMES) % SPLASH_FRAMES;
    image.Fill(cPanelImage::BLACK);
    image.Text(cPanelImage::Corners(0, 24, 159, 79), QStringLiteral("ZRX"), 60, cPanelImage::ALIGN_CENTRE,
               cPanelImage::WHITE, true);
    int const step = cPanelImage::WIDTH / SPLASH_FRAMES;
    // Adding one skips code 0, so the bar is never black: frame 9 gives 1 + 2 = 3, yellow.
    ULONG const colour = GetQtColourFromColour(UBYTE(1 + frame % 7));
    image.FillRect(QRect(frame * step, 92, 2 * step, 6), colour);
    image.OutlineRect(cPanelImage::Corners(0, 90, 159, 99), cPanelImage::GREY);
}

void cFrontPanel::FrameChanged(int frameNumber)
{
    // Only the image in memory changes here; ActionTick decides when it reaches the screen.
    DrawSplashFrame(frameNumber, mHomeImage);
    mMostRecentFrame = frameNumber;
}

// ---- network ----

void cFrontPanel::ActionTick()
{
    // The animation advances in every mode, so the home image is already current when the panel
    // returns to it.
    if (++mSplashTicks >= SPLASH_FRAME_TICKS) {
        mSplashTicks = 0;
        FrameChanged((mMostRecentFrame + 1) % SPLASH_FRAMES);
    }
    // Home is looked at on every second tick and redrawn only if the frame has changed since it
    // was last shown here.
    if (mScreenMode == MODE_HOME && ++mFrameCheck >= 2) {
        mFrameCheck = 0;
        if (mMostRecentFrame != mLastFrameShown) {
            UpdateScreen(mHomeImage, cPanelImage::Screen());
            mLastFrameShown = mMostRecentFrame;
        }
    }
    // Only these two screens show values that may change by themselves. Diagnostics is refreshed
    // in part, IP settings as a whole.
    if (++mRefreshCounter >= REFRESH_TICKS) {
        mRefreshCounter = 0;
        if (mScreenMode == MODE_DIAGNOSTICS)
            ShowDiagnosticsScreen(false);
        else if (mScreenMode == MODE_IP_SETTINGS)
            ShowIPSettingsScreen();
    }
    if (++mBlinkCounter >= BLINK_TICKS) {
        mBlinkCounter = 0;
        mBlinkState = !mBlinkState;
        if (mGPIO)
            mGPIO->SetGPOState(eHWGPIOIdents(BLINK_OUTPUT), mBlinkState);
    }
    // Requests that arrive between two ticks are met by one send. It goes to the network alone,
    // since the display already shows this picture.
    if (mWholeScreen) {
        mWholeScreen = false;
        SendScreen(mScreenCopy, cPanelImage::Screen());
    }
}

void cFrontPanel::UpKey(bool pressed)
{
    // The ring moves on the press only, while an owning page gets both press and release.
    // ChangeScreens never sets an owner, so one key event does not do both.
    if (pressed && mScreenOwner == NO_OWNER)
        ChangeScreens(false);
    if (mScreenOwner != NO_OWNER && mPress[mScreenOwner])
        mPress[mScreenOwner]->UpSwitchStateChanged(pressed);
}

void cFrontPanel::DownKey(bool pressed)
{
    if (pressed && mScreenOwner == NO_OWNER)
        ChangeScreens(true);
    if (mScreenOwner != NO_OWNER && mPress[mScreenOwner])
        mPress[mScreenOwner]->DownSwitchStateChanged(pressed);
}

void cFrontPanel::SelectKey(bool pressed)
{
    if (!pressed || mScreenOwner == NO_OWNER || !mPress[mScreenOwner])
        return;
    // A true answer means the page is finished and the panel goes home. Releases are never passed
    // on.
    if (mPress[mScreenOwner]->SelSwitchStateChanged(true))
        ReturnToHome();
}

void cFrontPanel::SoftKey(int slot, bool pressed, cTWNetMessage& message)
{
    if (pressed && mPress[slot]) {
        // Pressing the key of the page already on the screen closes it.
        if (slot == mScreenOwner) {
            ReturnToHome();
        } else if (mPress[slot]->ScreenControl(true)) {
            // The old owner is dismissed only after the new control has accepted the screen, so a
            // refusal leaves the current page as it was.
            if (mScreenOwner != NO_OWNER && mPress[mScreenOwner])
                mPress[mScreenOwner]->ScreenControl(false);
            mScreenOwner = UBYTE(slot);
            // This mode keeps ActionTick from drawing home or refreshing a built-in screen over
            // the page.
            mScreenMode = MODE_PAGE;
        }
    }
    // Both controls hear both the press and the release, after any change of screen has been
    // settled.
    if (mPress[slot])
        mPress[slot]->SwitchStateChanged(pressed);
    if (mRelease[slot])
        mRelease[slot]->SwitchStateChanged(pressed);
    InformOtherObjects(message);
}

void cFrontPanel::SettingMessage(eKind kind, int slot, cTWNetMessage& message)
{
    cSoftControlSetting setting;
    int offset = 0;
    if (!setting.FromMessage(message, offset)) {
        TRACE_ERR("%s: malformed setting record for parameter %d (%d bytes) ignored", OBJECT_NAME,
                  int(message.mMethod - PARAMETER_BASE), int(message.GetLength()));
        return;
    }
    switch (kind) {
    case PRESS: NewSoftSwitchPressSetting(slot, setting); break;
    case RELEASE: NewSoftSwitchReleaseSetting(slot, setting); break;
    case LED: NewSoftLEDSetting(slot, setting); break;
    }
    // A well-formed setting is passed on to the other objects even when it equals the stored one;
    // a malformed one has already returned.
    InformOtherObjects(message);
}

void cFrontPanel::EntrypointMessage(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    // The range test relies on up, down, select and the soft keys all being numbered below the
    // first LED method.
    bool const key = method >= METHOD_UP && method < METHOD_FIRST_LED;
    if (key && !message.HasBytes(0, 1)) {
        TRACE_ERR("%s: key message without a value, Method = %d; ignored", OBJECT_NAME, int(method));
        return;
    }
    bool const value = key && message.GetDataBufferUBYTE(0) != 0;
    if (method == METHOD_UP) {
        UpKey(value);
    } else if (method == METHOD_DOWN) {
        DownKey(value);
    } else if (method == METHOD_SELECT) {
        SelectKey(value);
    } else if (method >= METHOD_FIRST_SOFT_KEY && method < METHOD_FIRST_SOFT_KEY + SLOTS) {
        SoftKey(method - METHOD_FIRST_SOFT_KEY, value, message);
    } else if (method >= METHOD_FIRST_LED && method < METHOD_FIRST_LED + SLOTS) {
        // The LED value is relayed unread to whatever is linked to this method, such as the
        // hardware LED driver.
        InformOtherObjects(message);
    } else if (method >= METHOD_FIRST_PRESS_SETTING && method < METHOD_FIRST_PRESS_SETTING + SLOTS) {
        SettingMessage(PRESS, method - METHOD_FIRST_PRESS_SETTING, message);
    } else if (method >= METHOD_FIRST_RELEASE_SETTING && method < METHOD_FIRST_RELEASE_SETTING + SLOTS) {
        SettingMessage(RELEASE, method - METHOD_FIRST_RELEASE_SETTING, message);
    } else if (method >= METHOD_FIRST_LED_SETTING && method < METHOD_FIRST_LED_SETTING + SLOTS) {
        SettingMessage(LED, method - METHOD_FIRST_LED_SETTING, message);
    } else if (method == M_ALL_SET_CURRENT_STORE || method == M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED) {
        // The plain store command overrides the recall safe flags; the other one respects them.
        SetStatus(message, method == M_ALL_SET_CURRENT_STORE);
    } else if (method == M_ALL_GET_CURRENT_STORE) {
        GetStatus(message);
    } else if (method == METHOD_SCREEN_PART || method == METHOD_SCREEN_LAST_PART) {
        // The screen goes out from here; nothing that arrives on it is taken.
        TRACE("%s: screen message received on %d; ignored", OBJECT_NAME, int(method));
    } else {
        cNetObject::EntrypointMessage(message);
    }
}

void cFrontPanel::GetStatus(cTWNetMessage const& request)
{
    // Press and release alternate slot by slot, followed by all LEDs. SetStatus reads in the same
    // order, so the two must change together.
    std::vector<std::pair<eKind, int>> order;
    for (int i = 0; i < SLOTS; ++i) {
        order.push_back({PRESS, i});
        order.push_back({RELEASE, i});
    }
    for (int i = 0; i < SLOTS; ++i)
        order.push_back({LED, i});
    // Starts at one for the version byte; the records are measured before the message is made
    // because its size is fixed at that point.
    int length = 1;
    for (auto const& r : order)
        length += Record(r.first, r.second).GetMessageLength();
    cTWNetMessage reply{UWORD(length)};
    reply.SetDataBufferUBYTE(CURRENT_VERSION, 0);
    int offset = 1;
    for (auto const& r : order)
        Record(r.first, r.second).PackMessage(reply, offset);
    reply.mConnectionId = request.mConnectionId;
    reply.mDestination = request.mSource;
    reply.mSource = GetHandle();
    reply.mMethod = M_REPLY_OK;
    SyscallSendMessage(reply);
}

void cFrontPanel::SetStatus(cTWNetMessage& message, bool fromSetCurrentStore)
{
    if (!message.HasBytes(0, 1) || message.GetDataBufferUBYTE(0) != CURRENT_VERSION) {
        TRACE_ERR("Version number mismatch, Version  = %d", message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0);
        return;
    }
    // The whole record is read first: one cut short or damaged changes nothing.
    cSoftControlSetting records[3][SLOTS];
    // Reading starts after the version byte, and each record picks up where the one before it
    // ended.
    int offset = 1;
    auto read = [&](eKind kind, int slot) {
        if (records[kind][slot].FromMessage(message, offset))
            return true;
        TRACE_ERR("%s: status record cut short at %d of %d bytes; nothing changed", OBJECT_NAME, offset,
                  int(message.GetLength()));
        return false;
    };
    for (int i = 0; i < SLOTS; ++i)
        if (!read(PRESS, i) || !read(RELEASE, i))
            return;
    for (int i = 0; i < SLOTS; ++i)
        if (!read(LED, i))
            return;
    for (int i = 0; i < SLOTS; ++i) {
        // A recall safe slot keeps both its press and release settings, though its records were
        // still read to keep the offset right.
        if (!fromSetCurrentStore && mSwitchRecallSafe[i])
            continue;
        // Only real changes are announced, and the announcement follows the store because
        // InformRecord reads the cell.
        if (Record(PRESS, i) != records[PRESS][i]) {
            NewSoftSwitchPressSetting(i, records[PRESS][i]);
            InformRecord(PRESS, i);
        }
        if (Record(RELEASE, i) != records[RELEASE][i]) {
            NewSoftSwitchReleaseSetting(i, records[RELEASE][i]);
            InformRecord(RELEASE, i);
        }
    }
    for (int i = 0; i < SLOTS; ++i) {
        // LEDs have their own set of flags, so a slot can keep its LED while its switch settings
        // are recalled.
        if (!fromSetCurrentStore && mLEDRecallSafe[i])
            continue;
        if (Record(LED, i) != records[LED][i]) {
            NewSoftLEDSetting(i, records[LED][i]);
            InformRecord(LED, i);
        }
    }
}

void cFrontPanel::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    // Answers only the object that has just linked, on the method it asked for, rather than
    // informing everyone.
    auto reply = [&](cTWNetMessage& m) {
        m.mConnectionId = connectionId;
        m.mDestination = handle;
        m.mSource = GetHandle();
        m.mMethod = destinationMethod;
        SyscallSendMessage(m);
    };
    if (sourceMethod == METHOD_SCREEN_LAST_PART) {
        // The whole screen goes out at the next tick.
        mWholeScreen = true;
        return;
    }
    if ((sourceMethod >= METHOD_FIRST_SOFT_KEY && sourceMethod < METHOD_FIRST_SOFT_KEY + SLOTS) ||
        (sourceMethod >= METHOD_FIRST_LED && sourceMethod < METHOD_FIRST_LED + SLOTS)) {
        cTWNetMessage m(1);
        // Negative for a soft key method, so it may be used as an index only after led has been
        // tested. A newly linked soft key listener gets 0, and an LED listener gets the current
        // value, or 0 without a soft LED.
        int const slot = sourceMethod - METHOD_FIRST_LED;
        bool const led = sourceMethod >= METHOD_FIRST_LED;
        m.SetDataBufferUBYTE(led && mLEDs[slot] ? mLEDs[slot]->CurrentLEDValue() : 0, 0);
        reply(m);
        return;
    }
    // A new listener on a setting method is sent the stored record at once, so it need not wait
    // for the next change.
    for (eKind kind : {PRESS, RELEASE, LED}) {
        UWORD const first = SettingMethod(kind, 0);
        if (sourceMethod >= first && sourceMethod < first + SLOTS) {
            cTWNetMessage m;
            Record(kind, sourceMethod - first).SetLengthAndPackMessage(m);
            reply(m);
            return;
        }
    }
    cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}
