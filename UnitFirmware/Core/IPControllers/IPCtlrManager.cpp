/*
 * Runs one remote controller of type RP6, RP8 or RP1 from the unit's side. Settings for each layer
 * live in stored cells, and the live soft switches, soft LEDs and rotary managers are built from
 * the cells of the current layer. Messages arrive in EntrypointMessage, where BlockOf turns a
 * parameter number into a block and an item; a changed setting is written to its cell first and
 * the live object is then remade from it. UpdateNewObject and AnswerStatus read the same cells and
 * live state back out. Outgoing data shares the one buffer mOut, so each message must be sent
 * before the next is packed. Dimming runs beside this on an idle count advanced by ActionTick.
 */
#include "UnitFirmware/Core/IPControllers/IPCtlrManager.h"

#include "UnitFirmware/Core/IPControllers/IPCtlrLCDScreenManager.h"
#include "UnitFirmware/Core/IPControllers/SarnelSceneHeaderGetter.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"
#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"
#include "UnitFirmware/Core/SoftControls/UnusedSoftLED.h"

#include "NamesAndMessages/Unit/IPCtlrLCDScreenTypes.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "Common/Scene.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr size_t SETTING_CELL = sizeof(cSoftControlSetting);
constexpr size_t CC_SETTING_CELL = 16;
// Cells have a fixed size so that the record can grow to 16 bytes without moving the cells stored
// after it. A larger record would write into its neighbour, and this stops the build instead.
static_assert(sizeof(cIPCtlrContinuousControllerSetting) <= CC_SETTING_CELL, "a CC record is kept in 16 bytes");

constexpr int SCENE_LABEL_LENGTH = 10;

bool IsRemoteControllerType(eIPControllerManagerType type)
{
    return type == nIPControllerMessages::RP6_MANAGER || type == nIPControllerMessages::RP8_MANAGER ||
           type == nIPControllerMessages::RP1_MANAGER;
}
constexpr UWORD NUMBER_OF_SCENES = 500;

// Copies the bytes out instead of casting the pointer, because a cell is a plain byte position in
// the store and need not be aligned for the record type.
cSoftControlSetting ReadSetting(UBYTE const* cell)
{
    cSoftControlSetting setting;
    std::memcpy(static_cast<void*>(&setting), cell, sizeof(setting));
    return setting;
}

cIPCtlrContinuousControllerSetting ReadCCSetting(UBYTE const* cell)
{
    cIPCtlrContinuousControllerSetting setting;
    std::memcpy(static_cast<void*>(&setting), cell, sizeof(setting));
    return setting;
}

void WriteCCSetting(UBYTE* cell, cIPCtlrContinuousControllerSetting const& setting)
{
    std::memcpy(cell, static_cast<void const*>(&setting), sizeof(setting));
}
} // namespace

cIPCtlrManager::sDimensions cIPCtlrManager::DimensionsOf(eIPControllerManagerType type)
{
    switch (type) {
    case nIPControllerMessages::RP6_MANAGER: return {12, 6, 19, 19, 6, 6};
    case nIPControllerMessages::RP8_MANAGER: return {8, 8, 23, 23, 6, 0};
    case nIPControllerMessages::RP1_MANAGER: return {2, 1, 0, 0, 1, 1};
    default: TRACE_ERR("Unknown Manager Type"); return {};
    }
}

UWORD cIPCtlrManager::NumberOfParametersOf(eIPControllerManagerType type)
{
    if (!IsRemoteControllerType(type))
        return 0;
    // This sum has to match the layout SetUpDimensions builds. The push switches count twice, for
    // their states and their latching, and the rotaries three times, for the values, the unused
    // numbers after them and the ranges. A block added in one place must be added in the other.
    sDimensions const d = DimensionsOf(type);
    // Seven fixed parameters, the live blocks (CC values carry as many unused after them),
    // then the per-layer settings.
    return UWORD(7 + d.switches + d.lamps + 2 * d.rotaryPushSwitches + 3 * d.ccs +
                 d.layers * (2 * d.switches + d.lamps + d.ccs));
}

// The order of the steps matters. The dimensions decide how many cells are taken, the cells must
// be loaded before any live object reads its setting, and mNamePrefix must be complete because the
// names of all sub-objects start with it. Slot 0 of an RP6 gets the prefix "RP6 - 1".
cIPCtlrManager::cIPCtlrManager(cIPCtlrManagerHolderBase* holder, char const* name, eIPControllerManagerType type,
                               UBYTE slot, cNonVolatileStorageManager& storage, UWORD numberOfParameters,
                               cMixerConfigurationBase& mixerConfiguration,
                               cSarnelSceneHeaderGetter* sceneHeaderGetter)
    : cIPCtlrManagerBase(holder, name, type, slot, storage, numberOfParameters, mixerConfiguration),
      mSceneHeaderGetter(sceneHeaderGetter), mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, name)
{
    mNamePrefix[0] = '\0';
    SetUpDimensions();
    if (!IsRemoteControllerType(type))
        TRACE_ERR("Unknown IP Type");
    mCurrentLayer = 0;
    LoadFromNonVolatileStorage(storage);
    char const* model = type == nIPControllerMessages::RP6_MANAGER   ? "RP6 -"
                        : type == nIPControllerMessages::RP8_MANAGER ? "RP8 -"
                                                                     : "RP1 -";
    std::snprintf(mNamePrefix, sizeof(mNamePrefix), "%s %d", model, int(slot) + 1);
    CreateSubObjects();
    mIdleCounter = 0;
    mDimmed = false;
    mRecallSafe = false;
    UpdateActionTick();
}

// With auto-dim on, ticks are needed while the idle count is still running or the displays are not
// yet dimmed. Once the count is full and the displays are dim the ticks can stop. Setting
// mIdleCounter back to 0 makes this true again, and the next tick then restores the brightness.
bool cIPCtlrManager::NeedsActionTick() const
{
    return cIPCtlrManagerBase::NeedsActionTick() ||
           (AutoDim() && (mIdleCounter < IDLE_TICKS_BEFORE_DIMMING || !mDimmed));
}

// Frees the screens, rotary managers, switches and LEDs this object had made. Entries may be null,
// which delete accepts. The scene header getter was handed in and is not deleted here.
cIPCtlrManager::~cIPCtlrManager()
{
    Unregister();
    for (auto* screen : mScreenManagers)
        delete screen;
    for (auto* cc : mCCSettingManagers)
        delete cc;
    for (auto* s : mPressSwitches)
        delete s;
    for (auto* s : mReleaseSwitches)
        delete s;
    for (auto* led : mSoftLEDs)
        delete led;
}

// Gives each block the first free number after the one before it, so blocks neither overlap nor
// leave gaps. With 19 switches the switch states take offsets 7 to 25 from PARAMETER_BASE and the
// lamp states start at 26. Inserting a block moves the numbers of all later ones, which linked
// objects address directly.
void cIPCtlrManager::SetUpDimensions()
{
    mDimensions = DimensionsOf(GetManagerType());
    sDimensions const& d = mDimensions;
    // The live blocks follow the seven fixed parameters; the settings blocks follow the live ones.
    UWORD next = PARAMETER_BASE + 7;
    mBases[SWITCH_STATES] = next;
    next = UWORD(next + d.switches);
    mBases[LAMP_STATES] = next;
    next = UWORD(next + d.lamps);
    mBases[ROTARY_PUSH_SWITCHES] = next;
    next = UWORD(next + d.rotaryPushSwitches);
    mBases[CC_LATCHING] = next;
    next = UWORD(next + d.rotaryPushSwitches);
    mBases[CC_VALUES] = next;
    next = UWORD(next + 2 * d.ccs);
    mBases[CC_RANGES] = next;
    next = UWORD(next + d.ccs);
    mBases[PRESS_SETTINGS] = next;
    next = UWORD(next + d.layers * d.switches);
    mBases[RELEASE_SETTINGS] = next;
    next = UWORD(next + d.layers * d.switches);
    mBases[LAMP_SETTINGS] = next;
    next = UWORD(next + d.layers * d.lamps);
    mBases[CC_SETTINGS] = next;
    next = UWORD(next + d.layers * d.ccs);
    // This only reports a mismatch between the parameter count given to the constructor and the
    // layout; construction goes on.
    if (d.layers && next - PARAMETER_BASE > GetNumberOfParameters())
        TRACE_ERR("%s: %d parameters given, %d needed", GetName(), int(GetNumberOfParameters()),
                  int(next - PARAMETER_BASE));
}

// The order of the Take calls is the layout of the store: brightness, auto-dim, then for each
// layer the rotary records, the switch records and the lamp records. Another order or size would
// make existing stored bytes be read as different settings.
void cIPCtlrManager::LoadFromNonVolatileStorage(cNonVolatileStorageManager&)
{
    sDimensions const& d = mDimensions;
    mBrightnessCell = mCells.Take(2);
    mAutoDimCell = mCells.Take(1);
    for (int layer = 0; layer < d.layers; ++layer) {
        for (int cc = 0; cc < d.ccs; ++cc)
            mCCSettingCells.push_back(mCells.Take(CC_SETTING_CELL));
        for (int s = 0; s < d.switches; ++s) {
            // Each switch takes two cells in a row, press first and then release. SettingCell
            // depends on this pairing when it doubles the index.
            mSwitchSettingCells.push_back(mCells.Take(SETTING_CELL));
            mSwitchSettingCells.push_back(mCells.Take(SETTING_CELL));
        }
        for (int lamp = 0; lamp < d.lamps; ++lamp)
            mLampSettingCells.push_back(mCells.Take(SETTING_CELL));
    }
    // When Close accepts the store, the contents are kept as they are and the defaults below are
    // skipped.
    if (mCells.Close())
        return;
    // A new or damaged store: the cells are zero, which is the unused soft-control record.
    UWORD const brightness = MAX_BRIGHTNESS_STEP;
    std::memcpy(mBrightnessCell, &brightness, sizeof(brightness));
    *mAutoDimCell = 0;
    cIPCtlrContinuousControllerSetting reset;
    reset.Reset();
    for (UBYTE* cell : mCCSettingCells)
        WriteCCSetting(cell, reset);
    cSoftControlSetting const unused;
    for (UBYTE* cell : mSwitchSettingCells)
        std::memcpy(cell, static_cast<void const*>(&unused), SETTING_CELL);
    for (UBYTE* cell : mLampSettingCells)
        std::memcpy(cell, static_cast<void const*>(&unused), SETTING_CELL);
    // Sealing comes last, after every cell has its default.
    mCells.Seal();
}

// The cell is two bytes wide and is copied into a UWORD, as it need not be aligned. Steps are kept
// between 0 and MAX_BRIGHTNESS_STEP by the button and by the check in ApplyStatus, and a fresh
// store starts at the maximum.
UBYTE cIPCtlrManager::BrightnessStep() const
{
    UWORD step = 0;
    std::memcpy(&step, mBrightnessCell, sizeof(step));
    return UBYTE(step);
}

bool cIPCtlrManager::AutoDim() const
{
    return *mAutoDimCell != 0;
}

// Returns null for a layer or item the controller does not have, and the callers rely on that as
// their range check. Lamps have one cell each, switches a pair. With 19 switches, the release
// record of layer 1, item 2 is at (1 * 19 + 2) * 2 + 1 = 43.
UBYTE* cIPCtlrManager::SettingCell(eSettingKind kind, UBYTE layer, UBYTE item) const
{
    sDimensions const& d = mDimensions;
    if (layer >= d.layers)
        return nullptr;
    if (kind == LAMP)
        return item < d.lamps ? mLampSettingCells[size_t(layer * d.lamps + item)] : nullptr;
    if (item >= d.switches)
        return nullptr;
    return mSwitchSettingCells[size_t((layer * d.switches + item) * 2 + (kind == RELEASE ? 1 : 0))];
}

// Rotary cells run layer by layer, so with 12 rotaries layer 2, item 3 is cell 27. Out of range
// gives null.
UBYTE* cIPCtlrManager::CCSettingCell(UBYTE layer, UBYTE item) const
{
    if (layer >= mDimensions.layers || item >= mDimensions.ccs)
        return nullptr;
    return mCCSettingCells[size_t(layer * mDimensions.ccs + item)];
}

// Returns a copy, and for a position out of range a default record, so callers can read without
// checking the indices first. Changing the copy does not change the store.
cSoftControlSetting cIPCtlrManager::PressSetting(UBYTE layer, UBYTE item) const
{
    UBYTE const* cell = SettingCell(PRESS, layer, item);
    return cell ? ReadSetting(cell) : cSoftControlSetting();
}

cSoftControlSetting cIPCtlrManager::ReleaseSetting(UBYTE layer, UBYTE item) const
{
    UBYTE const* cell = SettingCell(RELEASE, layer, item);
    return cell ? ReadSetting(cell) : cSoftControlSetting();
}

cSoftControlSetting cIPCtlrManager::LEDSetting(UBYTE layer, UBYTE item) const
{
    UBYTE const* cell = SettingCell(LAMP, layer, item);
    return cell ? ReadSetting(cell) : cSoftControlSetting();
}

// Same rule as for the switch records, but the fallback is a record put through Reset, the same
// one a new store is filled with.
cIPCtlrContinuousControllerSetting cIPCtlrManager::CCSetting(UBYTE layer, UBYTE item) const
{
    UBYTE const* cell = CCSettingCell(layer, item);
    if (cell)
        return ReadCCSetting(cell);
    cIPCtlrContinuousControllerSetting reset;
    reset.Reset();
    return reset;
}

void cIPCtlrManager::WriteSettingCell(eSettingKind kind, UBYTE layer, UBYTE item, cSoftControlSetting const& setting)
{
    if (UBYTE* cell = SettingCell(kind, layer, item))
        std::memcpy(cell, static_cast<void const*>(&setting), SETTING_CELL);
}

cSoftSwitchControl* cIPCtlrManager::PressSwitch(UBYTE item) const
{
    return item < mPressSwitches.size() ? mPressSwitches[item] : nullptr;
}

cSoftSwitchControl* cIPCtlrManager::ReleaseSwitch(UBYTE item) const
{
    return item < mReleaseSwitches.size() ? mReleaseSwitches[item] : nullptr;
}

cSoftLEDControl* cIPCtlrManager::SoftLED(UBYTE item) const
{
    return item < mSoftLEDs.size() ? mSoftLEDs[item] : nullptr;
}

cIPCtlrLCDScreenManager* cIPCtlrManager::ScreenManager(UBYTE strip) const
{
    return strip < mScreenManagers.size() ? mScreenManagers[strip] : nullptr;
}

cIPCtlrSoftCCSettingManager* cIPCtlrManager::CCSettingManager(UBYTE cc) const
{
    return cc < mCCSettingManagers.size() ? mCCSettingManagers[cc] : nullptr;
}

// ---- The unit-side objects --------------------------------------------------------------

void cIPCtlrManager::CreateSubObjects()
{
    sDimensions const& d = mDimensions;
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    for (int strip = 0; strip < d.strips; ++strip) {
        std::snprintf(name, sizeof(name), "%s LCD Screen Manager %02d", mNamePrefix, strip + 1);
        mScreenManagers.push_back(new cIPCtlrLCDScreenManager(name));
    }
    mCCValues.assign(d.ccs, 0);
    mCCMinimums.assign(d.ccs, 0);
    mCCMaximums.assign(d.ccs, 0xFFFF);
    mCCMinusInfinity.assign(d.ccs, false);
    for (int cc = 0; cc < d.ccs; ++cc) {
        std::snprintf(name, sizeof(name), "%s Continuous Controller Manager %02d", mNamePrefix, cc + 1);
        // The remainder lets the rows of rotaries share the screens. With 6 strips, rotary 2 and
        // rotary 8 both get screen 2. The setting is the one of the current layer, and later
        // changes reach the manager through NewSetting.
        mCCSettingManagers.push_back(new cIPCtlrSoftCCSettingManager(
            name, CCSetting(mCurrentLayer, UBYTE(cc)), GetName(), mNamePrefix, *this, UBYTE(GetManagerType()), GetSlotNumber(),
            UBYTE(cc), mScreenManagers[size_t(cc % d.strips)], mSceneHeaderGetter, GetMixerConfiguration(),
            IsSecondRow(UBYTE(cc))));
    }
    // The vectors get their full size with null entries first, since the create functions ignore
    // an item beyond the size and delete whatever the entry holds.
    mPressSwitches.assign(d.switches, nullptr);
    mReleaseSwitches.assign(d.switches, nullptr);
    mSoftLEDs.assign(d.lamps, nullptr);
    CreateSoftSwitches();
    CreateSoftLEDs();
}

// Builds the press or the release object of one switch from the record of the current layer. The
// function number is part of the object's name, so the name changes with the function. An item out
// of range is ignored.
void cIPCtlrManager::CreateSoftSwitch(UBYTE item, bool press)
{
    std::vector<cSoftSwitchControl*>& switches = press ? mPressSwitches : mReleaseSwitches;
    if (item >= switches.size())
        return;
    // A soft control never changes its function in place: the old one goes before the new
    // one takes the name.
    delete switches[item];
    // Cleared at once, so the entry does not point at a deleted object while the new one is being
    // made.
    switches[item] = nullptr;
    cUnitSoftControlSetting const setting(press ? PressSetting(mCurrentLayer, item) : ReleaseSetting(mCurrentLayer, item));
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    std::snprintf(name, sizeof(name), "%s Soft Switch %s %02d - Type = %02d", mNamePrefix, press ? "Press" : "Release",
                  item + 1, int(setting.GetFunction()));
    switches[item] = setting.CreateSoftControl(name, press, GetName(), GetMixerConfiguration(), nullptr, nullptr,
                                               cUnitSoftControlSetting::NO_FRONT_PANEL_SLOT);
}

void cIPCtlrManager::CreateSoftSwitches()
{
    for (UBYTE i = 0; i < mDimensions.switches; ++i) {
        CreateSoftSwitch(i, true);
        CreateSoftSwitch(i, false);
    }
}

// Makes the LED of one lamp from the record of the current layer and then redraws the screen area
// that goes with it. As with the switches, the old object is deleted before the new one is
// created.
void cIPCtlrManager::CreateSoftLED(UBYTE item)
{
    if (item >= mSoftLEDs.size())
        return;
    delete mSoftLEDs[item];
    mSoftLEDs[item] = nullptr;
    cUnitSoftControlSetting const setting(LEDSetting(mCurrentLayer, item));
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    std::snprintf(name, sizeof(name), "%s Soft LED %02d - Type = %02d", mNamePrefix, item + 1,
                  int(setting.GetFunction()));
    // The paging LED follows the press switch of its own key.
    char pressName[MAX_OBJECT_NAME_LENGTH + 1];
    // This must spell the press switch's name exactly as CreateSoftSwitch does, including the
    // function number, or the LED would refer to an object that does not exist. A change to the
    // format in one place has to be made in the other.
    std::snprintf(pressName, sizeof(pressName), "%s Soft Switch Press %02d - Type = %02d", mNamePrefix, item + 1,
                  int(PressSetting(mCurrentLayer, item).GetFunction()));
    // The LED is given this manager's name and the lamp-state parameter of its item, the parameter
    // whose messages EntrypointMessage passes on to the screen buttons.
    mSoftLEDs[item] = setting.CreateSoftLED(name, pressName, GetName(), UWORD(mBases[LAMP_STATES] + item),
                                            GetMixerConfiguration());
    // Comes after the new LED is stored, because SetupScreen reads its type and its current value
    // from mSoftLEDs.
    SetupScreen(item);
}

void cIPCtlrManager::CreateSoftLEDs()
{
    for (UBYTE i = 0; i < mDimensions.lamps; ++i)
        CreateSoftLED(i);
}

// Chooses what the screen shows for a lamp. The first lamps belong to the north areas, one for
// each strip, the next ones to the south areas, and the rest have no area. With 6 strips, lamp 2
// is north on screen 2, lamp 8 is south on screen 2, and lamp 12 returns here.
void cIPCtlrManager::SetupScreen(UBYTE lamp)
{
    sDimensions const& d = mDimensions;
    if (lamp >= d.lamps || d.strips == 0 || lamp >= 2 * d.strips)
        return;
    bool const north = lamp < d.strips;
    cIPCtlrLCDScreenManager* screen = mScreenManagers[size_t(lamp % d.strips)];
    cSoftControlSetting const setting = LEDSetting(mCurrentLayer, lamp);
    cSoftLEDControl const* led = mSoftLEDs[lamp];

    char label[SCENE_LABEL_LENGTH + 1] = {0};
    int onImage = 0;
    bool state = false;
    // An unused LED (a record the factory refused) labels nothing.
    bool button = led != nullptr && dynamic_cast<cUnusedSoftLED const*>(led) == nullptr;
    int const function = int(setting.GetFunction());
    if (cSoftControlSetting::IsMuteFunction(function)) {
        // An inverted mute is labelled "On" and gets the other lit image. The current LED value is
        // sent along, so a redraw does not lose the lit state.
        bool const invert = setting.GetMuteData().mInvert;
        std::snprintf(label, sizeof(label), "%s", invert ? "On" : "Mute");
        onImage = invert ? 2 : 1;
        state = led && led->CurrentLEDValue() != 0;
    } else if (function == cSoftControlSetting::PRESET_RECALL) {
        UWORD const scene = setting.GetSceneRecallData();
        // A scene number of 500 or more, or no header getter, leaves the label empty but still
        // shows a button. The precision in the format cuts a long scene name to 10 characters.
        if (scene < NUMBER_OF_SCENES && mSceneHeaderGetter) {
            QByteArray const text = mSceneHeaderGetter->GetSceneHeader(scene).GetName().toLatin1();
            std::snprintf(label, sizeof(label), "%.*s", SCENE_LABEL_LENGTH, text.constData());
        }
        onImage = 2;
    } else if (function == cSoftControlSetting::PAGING) {
        std::snprintf(label, sizeof(label), "Page");
        onImage = 2;
    } else {
        // The other functions have no label here, so their area is shown as blank text even when
        // the LED object itself works.
        button = false;
    }

    // The blank text is sent too, not skipped, because it has to replace a button left from an
    // earlier setting or layer.
    if (north) {
        if (button)
            screen->SetNorthWidget(LCD_NORTH_BUTTON, label, onImage, state);
        else
            screen->SetNorthWidget(LCD_NORTH_TEXT, "", 0, 0);
    } else {
        if (button)
            screen->SetSouthWidget(LCD_SOUTH_BUTTON, TEXT_HALIGN_CENTRE, label, onImage, state);
        else
            screen->SetSouthWidget(LCD_SOUTH_TEXT, TEXT_HALIGN_CENTRE, "", 0, 0);
    }
}

// Redraws both areas of the strip a rotary belongs to. With 6 strips, rotary 8 gives strip 2, so
// lamps 2 and 8 are set up again.
void cIPCtlrManager::ShowWidgets(UBYTE cc)
{
    if (mDimensions.strips == 0)
        return;
    UBYTE const strip = UBYTE(cc % mDimensions.strips);
    SetupScreen(strip);
    SetupScreen(UBYTE(strip + mDimensions.strips));
}

// Puts the kept value and range back to the start, full range without minus infinity. Nothing is
// sent from here; linked objects see a change when the value or range is next set.
void cIPCtlrManager::ResetCCState(UBYTE cc)
{
    if (cc >= mCCValues.size())
        return;
    mCCValues[cc] = 0;
    mCCMinimums[cc] = 0;
    mCCMaximums[cc] = 0xFFFF;
    mCCMinusInfinity[cc] = false;
}

// Hands the stored setting of the current layer to the rotary's manager, then sends the latching
// of the push switch, which can change with the setting of a second-row rotary.
void cIPCtlrManager::ApplyCCSetting(UBYTE cc)
{
    if (cIPCtlrSoftCCSettingManager* manager = CCSettingManager(cc))
        manager->NewSetting(CCSetting(mCurrentLayer, cc), GetMixerConfiguration());
    SendLatchingOfSecondRow(cc);
}

// A push switch latches when the second-row rotary above the same strip is in use. With 6 strips,
// rotary 8 decides for push switch 2. First-row rotaries and strips without a push switch send
// nothing.
void cIPCtlrManager::SendLatchingOfSecondRow(UBYTE cc)
{
    if (!IsSecondRow(cc) || cc - mDimensions.strips >= mDimensions.rotaryPushSwitches)
        return;
    SetContinuousControllerLatching(UBYTE(cc - mDimensions.strips),
                                    CCSetting(mCurrentLayer, cc).mFunction != cIPCtlrContinuousControllerSetting::CC_UNUSED);
}

// A scene was renamed or otherwise changed its header. Only lamps of the current layer that recall
// this scene are redrawn; the other layers pick up the new name when they are selected, as
// LayerChanged remakes every LED.
void cIPCtlrManager::NewSceneHeader(UWORD scene)
{
    for (UBYTE lamp = 0; lamp < mDimensions.lamps; ++lamp) {
        cSoftControlSetting const setting = LEDSetting(mCurrentLayer, lamp);
        if (setting.GetFunction() == cSoftControlSetting::PRESET_RECALL && setting.GetSceneRecallData() == scene)
            SetupScreen(lamp);
    }
}

// Remakes the live objects against the new configuration while the stored settings stay as they
// are. Latching is not sent again, as it depends on the stored rotary settings and not on the
// mixer.
void cIPCtlrManager::NewMixerConfiguration()
{
    CreateSoftSwitches();
    CreateSoftLEDs();
    for (UBYTE cc = 0; cc < mDimensions.ccs; ++cc) {
        ResetCCState(cc);
        if (cIPCtlrSoftCCSettingManager* manager = CCSettingManager(cc))
            manager->NewSetting(CCSetting(mCurrentLayer, cc), GetMixerConfiguration());
    }
}

// ---- Links to the controller -------------------------------------------------------------

void cIPCtlrManager::ControllerPath(char* path, size_t size, char const* format, int number) const
{
    char object[MAX_OBJECT_NAME_LENGTH + 1];
    std::snprintf(object, sizeof(object), format, number);
    std::snprintf(path, size, "%s/%s", GetTargetHostName(), object);
}

// The two-way choice is given both in the link and as the argument to the list. Without a system
// builder nothing is queued.
void cIPCtlrManager::QueueLink(char const* source, UWORD sourceMethod, char const* destination,
                               UWORD destinationMethod, bool sync, bool bidirect)
{
    if (!gSystemBuilder)
        return;
    sParameterLinkingCommand link(source, sourceMethod, destination, destinationMethod, sync);
    link.Bidirect = bidirect;
    gSystemBuilder->AddLinkCommandToList(link, bidirect);
}

// Queues the links between this manager's parameters and the objects on the controller. The table
// covers blocks with one object for each item; rotaries, screens and brightness follow on their
// own because they need other parameters or a different helper. fromController swaps source and
// destination.
void cIPCtlrManager::CreateAssignments()
{
    sDimensions const& d = mDimensions;
    // The controller's objects, one per item of a block, in the order they are linked.
    struct sControllerLink {
        char const* format;
        int count;
        bool fromController;   // the controller's object is the source
        eParameterBase block;
        UWORD controllerMethod;
        bool sync;
        bool bidirect;
    };
    sControllerLink const links[] = {
        {"IP Controller Soft Switch %02d", d.switches, true, SWITCH_STATES, PARAMETER_BASE, false, false},
        {"IP Controller Soft LED %02d", d.lamps, false, LAMP_STATES, PARAMETER_BASE, true, false},
        {"IP Controller Multi CC Switch %02d", d.rotaryPushSwitches, true, ROTARY_PUSH_SWITCHES, PARAMETER_BASE, true,
         true},
        {"IP Controller Latching Switch Control %02d", d.rotaryPushSwitches, false, CC_LATCHING, PARAMETER_BASE, true,
         false},
    };
    char path[MAX_PATH_LENGTH + 1];
    for (sControllerLink const& link : links)
        for (int i = 0; i < link.count; ++i) {
            // Object names on the controller count from 1 while parameter offsets count from 0, so
            // item 0 of the switch states is linked to "IP Controller Soft Switch 01".
            ControllerPath(path, sizeof(path), link.format, i + 1);
            UWORD const own = UWORD(mBases[link.block] + i);
            if (link.fromController)
                QueueLink(path, link.controllerMethod, GetName(), own, link.sync, link.bidirect);
            else
                QueueLink(GetName(), own, path, link.controllerMethod, link.sync, link.bidirect);
        }
    for (int n = 0; n < d.ccs; ++n) {
        ControllerPath(path, sizeof(path), "IP Controller Continuous Ctlr %02d", n + 1);
        // The range goes one way to the controller, on a different parameter of the same object.
        // The value is linked both ways, since the rotary can be turned there and set from here.
        QueueLink(GetName(), UWORD(mBases[CC_RANGES] + n), path, PARAMETER_BASE + 2, true, false);
        QueueLink(GetName(), UWORD(mBases[CC_VALUES] + n), path, PARAMETER_BASE, true, true);
    }
    for (int k = 0; k < d.strips; ++k) {
        ControllerPath(path, sizeof(path), "IP Controller LCD Screen %02d", k + 1);
        mScreenManagers[size_t(k)]->LinkToLCDScreen(path);
    }
    ControllerPath(path, sizeof(path), "IP Controller Brightness Object", 0);
    QueueLink(GetName(), BRIGHTNESS_METHOD, path, PARAMETER_BASE, true, false);
    if (GetManagerType() != nIPControllerMessages::RP1_MANAGER) {   // an RP1 has no brightness key
        ControllerPath(path, sizeof(path), "IP Controller Brightness Switch", 0);
        QueueLink(path, PARAMETER_BASE, GetName(), BRIGHTNESS_SWITCH_METHOD, false, false);
    }
}

// ---- Messages ----------------------------------------------------------------------------

int cIPCtlrManager::BlockSize(int base) const
{
    sDimensions const& d = mDimensions;
    switch (base) {
    case SWITCH_STATES: return d.switches;
    case LAMP_STATES: return d.lamps;
    case PRESS_SETTINGS:
    case RELEASE_SETTINGS: return d.layers * d.switches;
    case LAMP_SETTINGS: return d.layers * d.lamps;
    case ROTARY_PUSH_SWITCHES:
    case CC_LATCHING: return d.rotaryPushSwitches;
    // The values block reports only the numbers in use, though SetUpDimensions reserves twice as
    // many. The unused ones therefore match no block and go to the base class.
    case CC_VALUES:
    case CC_RANGES: return d.ccs;
    case CC_SETTINGS: return d.layers * d.ccs;
    default: return 0;
    }
}

// Finds the block by testing the distance from each base. With 19 switches, offset 30 is 4 past
// the lamp states at 26, so the result is LAMP_STATES with item 4. Blocks do not overlap, so one
// match at most is possible. When nothing matches, -1 is returned and item is left untouched.
int cIPCtlrManager::BlockOf(UWORD method, int& item) const
{
    for (int base = 0; base < NUMBER_OF_BASES; ++base) {
        int const offset = int(method) - int(mBases[base]);
        if (offset >= 0 && offset < BlockSize(base)) {
            item = offset;
            return base;
        }
    }
    return -1;
}

void cIPCtlrManager::InformMethod(UWORD method, UBYTE const* data, UWORD length)
{
    mOut.SetLength(length);
    // Skipped for an empty message, so data may be null when length is 0.
    if (length)
        std::memcpy(mOut.GetDataBuffer(), data, length);
    InformOut(method);
}

// Sends what already lies in mOut to all linked objects. Settings pack themselves straight into
// mOut and then call this, without the copy InformMethod makes.
void cIPCtlrManager::InformOut(UWORD method)
{
    mOut.mConnectionId = INVALID_CONNECTION_ID;
    mOut.mSource = GetHandle();
    mOut.mMethod = method;
    InformOtherObjects(mOut);
}

void cIPCtlrManager::InformMethodByte(UWORD method, UBYTE value)
{
    InformMethod(method, &value, 1);
}

void cIPCtlrManager::Reply(UWORD connectionId, UWORD handle, UWORD method, UBYTE const* data, UWORD length)
{
    mOut.SetLength(length);
    if (length)
        std::memcpy(mOut.GetDataBuffer(), data, length);
    SendOut(connectionId, handle, method);
}

// The counterpart of InformOut for a single receiver. The addressing is set anew on each use,
// because the same buffer was possibly last used for a broadcast.
void cIPCtlrManager::SendOut(UWORD connectionId, UWORD handle, UWORD method)
{
    mOut.mConnectionId = connectionId;
    mOut.mDestination = handle;
    mOut.mSource = GetHandle();
    mOut.mMethod = method;
    SyscallSendMessage(mOut);
}

// Handles the fixed parameters first, then the blocks, and leaves the rest to the base class. The
// sAfter object updates the tick list in its destructor, so this happens on each of the many
// returns; a new case needs no call of its own.
void cIPCtlrManager::EntrypointMessage(cTWNetMessage& message)
{
    // A message can start the auto-dim count again, or set the target: the tick list follows.
    struct sAfter {
        cIPCtlrManager& manager;
        ~sAfter() { manager.UpdateActionTick(); }
    } after{*this};
    UWORD const method = message.mMethod;
    switch (method) {
    case M_ALL_SET_CURRENT_STORE: ApplyStatus(message); return;
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        // A recall that respects safes is dropped without a reply while mRecallSafe is set. The
        // plain store message above applies in either case.
        if (!mRecallSafe)
            ApplyStatus(message);
        return;
    case M_ALL_GET_CURRENT_STORE: AnswerStatus(message); return;
    case BRIGHTNESS_SWITCH_METHOD:
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("%s: brightness switch message of %d bytes dropped", GetName(), int(message.GetLength()));
            return;
        }
        BrightnessSwitchPressed(UBYTEToBool(message.GetDataBufferUBYTE(0)));
        // User activity only clears the count. The displays are brightened again by the next
        // ActionTick, which sees a dimmed state with a count below the limit.
        mIdleCounter = 0;
        return;
    case LAYER_METHOD: LayerChanged(message); return;
    case AUTO_DIM_METHOD: AutoDimChanged(message); return;
    default: break;
    }

    int item = 0;
    int const block = BlockOf(method, item);
    // Every block but the settings carries one value of a fixed width.
    int const width = block == CC_VALUES ? 2 : 1;
    // The length of single values is checked here once, and the cases below, including
    // ContinuousControllerValueChanged, read the data without another check. Setting records vary
    // in length and are checked while they are parsed.
    bool const fixed = block == SWITCH_STATES || block == LAMP_STATES || block == ROTARY_PUSH_SWITCHES ||
                       block == CC_VALUES;
    if (fixed && !message.HasBytes(0, width)) {
        TRACE_ERR("%s: message of %d bytes for parameter 0x%X dropped", GetName(), int(message.GetLength()),
                  unsigned(method));
        return;
    }
    switch (block) {
    case SWITCH_STATES: {
        bool const state = UBYTEToBool(message.GetDataBufferUBYTE(0));
        // Both objects of the key get each change, pressed or released, and decide themselves what
        // to do with it. Either can be null if none was made.
        if (cSoftSwitchControl* s = mPressSwitches[size_t(item)])
            s->SwitchStateChanged(state);
        if (cSoftSwitchControl* s = mReleaseSwitches[size_t(item)])
            s->SwitchStateChanged(state);
        InformOtherObjects(message);
        mIdleCounter = 0;
        return;
    }
    case LAMP_STATES: {
        UBYTE const value = message.GetDataBufferUBYTE(0);
        // The lamp value also sets the button on the screen, with the same north and south
        // division as in SetupScreen. Lamps past both rows are only passed on. Lamp changes are
        // not user activity, so the idle count runs on.
        if (item < mDimensions.strips)
            mScreenManagers[size_t(item)]->SetNorthWidgetState(value);
        else if (item < 2 * mDimensions.strips)
            mScreenManagers[size_t(item - mDimensions.strips)]->SetSouthWidgetState(value);
        InformOtherObjects(message);
        return;
    }
    case ROTARY_PUSH_SWITCHES: {
        bool const state = UBYTEToBool(message.GetDataBufferUBYTE(0));
        MultiCCSwitchStateChanged(UBYTE(item), state);
        mIdleCounter = 0;
        return;
    }
    case CC_VALUES: ContinuousControllerValueChanged(message); return;
    case PRESS_SETTINGS:
        // The record is passed on whenever it could be read, even if it equals the stored one and
        // nothing was remade.
        if (SoftControlSettingFromMessage(PRESS, message))
            InformOtherObjects(message);
        return;
    case RELEASE_SETTINGS:
        if (SoftControlSettingFromMessage(RELEASE, message))
            InformOtherObjects(message);
        return;
    case LAMP_SETTINGS:
        if (SoftControlSettingFromMessage(LAMP, message))
            InformOtherObjects(message);
        return;
    case CC_SETTINGS:
        if (ContinuousControllerSettingFromMessage(message))
            InformOtherObjects(message);
        return;
    default: cIPCtlrManagerBase::EntrypointMessage(message); return;
    }
}

// Gives a turned rotary's value to its manager, keeps it for later subscribers and passes the
// message on. The caller must have checked that two bytes are there.
void cIPCtlrManager::ContinuousControllerValueChanged(cTWNetMessage& message)
{
    int item = 0;
    if (BlockOf(message.mMethod, item) != CC_VALUES)
        return;
    UWORD const value = message.GetDataBufferUWORD(0);
    if (cIPCtlrSoftCCSettingManager* manager = CCSettingManager(UBYTE(item)))
        manager->ContinuousControllerValueChanged(value);
    mCCValues[size_t(item)] = value;
    InformOtherObjects(message);
    mIdleCounter = 0;
}

bool cIPCtlrManager::SoftControlSettingFromMessage(eSettingKind kind, cTWNetMessage& message)
{
    int item = 0;
    int const block = BlockOf(message.mMethod, item);
    int const count = kind == LAMP ? mDimensions.lamps : mDimensions.switches;
    // A count of zero would make the division below fail, so a controller without such items
    // returns first.
    if (block < 0 || count == 0)
        return false;
    cSoftControlSetting setting;
    int offset = 0;
    if (!setting.FromMessage(message, offset)) {
        TRACE_ERR("%s: malformed setting record of %d bytes for parameter 0x%X dropped", GetName(),
                  int(message.GetLength()), unsigned(message.mMethod));
        return false;
    }
    // Splits the position in the block into layer and item, the reverse of the sum in
    // InformOtherObjectsOfNewSetting. With 19 switches, position 43 is layer 2, item 5.
    NewSetting(kind, UBYTE(item / count), UBYTE(item % count), setting);
    return true;
}

bool cIPCtlrManager::ContinuousControllerSettingFromMessage(cTWNetMessage& message)
{
    int item = 0;
    if (BlockOf(message.mMethod, item) != CC_SETTINGS || mDimensions.ccs == 0)
        return false;
    cIPCtlrContinuousControllerSetting setting;
    int offset = 0;
    if (!setting.FromMessage(message, offset)) {
        TRACE_ERR("%s: malformed CC setting record of %d bytes for parameter 0x%X dropped", GetName(),
                  int(message.GetLength()), unsigned(message.mMethod));
        return false;
    }
    NewContinuousControllerSetting(UBYTE(item / mDimensions.ccs), UBYTE(item % mDimensions.ccs), setting);
    return true;
}

// Stores a changed record and remakes the live object if its layer is the one in use. An equal
// record returns early, so a working object is not torn down for nothing. The cell is written
// before the object is made, because the create functions read the setting from there.
void cIPCtlrManager::NewSetting(eSettingKind kind, UBYTE layer, UBYTE item, cSoftControlSetting const& setting)
{
    UBYTE const* cell = SettingCell(kind, layer, item);
    if (!cell || ReadSetting(cell) == setting)
        return;
    WriteSettingCell(kind, layer, item, setting);
    if (layer != mCurrentLayer)
        return;
    if (kind == LAMP)
        CreateSoftLED(item);
    else
        CreateSoftSwitch(item, kind == PRESS);
}

void cIPCtlrManager::NewSoftSwitchPressSetting(UBYTE layer, UBYTE item, cSoftControlSetting const& setting)
{
    NewSetting(PRESS, layer, item, setting);
}

void cIPCtlrManager::NewSoftSwitchReleaseSetting(UBYTE layer, UBYTE item, cSoftControlSetting const& setting)
{
    NewSetting(RELEASE, layer, item, setting);
}

void cIPCtlrManager::NewSoftLEDSetting(UBYTE layer, UBYTE item, cSoftControlSetting const& setting)
{
    NewSetting(LAMP, layer, item, setting);
}

// Works like NewSetting, but the rotary's manager stays and only receives the new setting. A
// change in another layer is just stored and takes effect when that layer is selected.
void cIPCtlrManager::NewContinuousControllerSetting(UBYTE layer, UBYTE item,
                                                    cIPCtlrContinuousControllerSetting const& setting)
{
    UBYTE* cell = CCSettingCell(layer, item);
    if (!cell || ReadCCSetting(cell) == setting)
        return;
    WriteCCSetting(cell, setting);
    if (layer == mCurrentLayer)
        ApplyCCSetting(item);
}

// Sends the record as it stands in the store, not one passed in, so it must follow the call that
// stores the new setting. The parameter number is base + layer * count + item: with 19 lamps,
// layer 1, item 4 is 23 past the base.
void cIPCtlrManager::InformOtherObjectsOfNewSetting(eSettingKind kind, UBYTE layer, UBYTE item)
{
    sDimensions const& d = mDimensions;
    cSoftControlSetting const setting =
        kind == PRESS ? PressSetting(layer, item) : kind == RELEASE ? ReleaseSetting(layer, item) : LEDSetting(layer, item);
    int const count = kind == LAMP ? d.lamps : d.switches;
    eParameterBase const base = kind == PRESS ? PRESS_SETTINGS : kind == RELEASE ? RELEASE_SETTINGS : LAMP_SETTINGS;
    setting.SetLengthAndPackMessage(mOut);
    InformOut(UWORD(mBases[base] + layer * count + item));
}

void cIPCtlrManager::InformOtherObjectsOfNewCCSetting(UBYTE layer, UBYTE item)
{
    CCSetting(layer, item).SetLengthAndPackMessage(mOut);
    InformOut(UWORD(mBases[CC_SETTINGS] + layer * mDimensions.ccs + item));
}

// Switches the live objects to the settings of another layer. The number is stored in
// mCurrentLayer before anything is remade, as the create functions read it. It is not written to
// the stored cells, so a new manager starts on layer 0.
void cIPCtlrManager::LayerChanged(cTWNetMessage& message)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%s: layer message of %d bytes dropped", GetName(), int(message.GetLength()));
        return;
    }
    UBYTE const layer = message.GetDataBufferUBYTE(0);
    // A layer the controller does not have would index past the stored settings.
    if (layer >= mDimensions.layers) {
        TRACE_ERR("%s: layer %d ignored, the controller has %d layers", GetName(), int(layer), int(mDimensions.layers));
        return;
    }
    mCurrentLayer = layer;
    for (UBYTE cc = 0; cc < mDimensions.ccs; ++cc) {
        // The reset has to come before the setting is applied, or it would wipe a value or range
        // the manager sets in response.
        ResetCCState(cc);
        ApplyCCSetting(cc);
    }
    CreateSoftSwitches();
    CreateSoftLEDs();
    InformOtherObjects(message);
}

// ---- The rotaries as the CC setting managers drive them ----------------------------------

void cIPCtlrManager::SetContinuousControllerValue(UBYTE cc, UWORD value)
{
    if (cc >= mDimensions.ccs)
        return;
    mCCValues[cc] = value;
    // High byte first, so 0x1234 goes out as 0x12, 0x34. UpdateNewObject packs the value the same
    // way, and both must stay alike.
    UBYTE data[2] = {UBYTE(value >> 8), UBYTE(value)};
    InformMethod(UWORD(mBases[CC_VALUES] + cc), data, 2);
}

void cIPCtlrManager::SetContinuousControllerRange(UBYTE cc, UWORD minimum, UWORD maximum, bool minusInfinity)
{
    if (cc >= mDimensions.ccs)
        return;
    mCCMinimums[cc] = minimum;
    mCCMaximums[cc] = maximum;
    mCCMinusInfinity[cc] = minusInfinity;
    // Five bytes: minimum and maximum, each high byte first, then the minus-infinity flag as 0 or
    // 1. The kept copies above let a later subscriber get the same record.
    UBYTE data[5] = {UBYTE(minimum >> 8), UBYTE(minimum), UBYTE(maximum >> 8), UBYTE(maximum), BoolToUBYTE(minusInfinity)};
    InformMethod(UWORD(mBases[CC_RANGES] + cc), data, 5);
}

void cIPCtlrManager::SetContinuousControllerLatching(UBYTE rotary, bool latching)
{
    if (rotary < mDimensions.rotaryPushSwitches)
        InformMethodByte(UWORD(mBases[CC_LATCHING] + rotary), BoolToUBYTE(latching));
}

// Sets the push switch from the unit's side: linked objects are told, and both rotaries of the
// strip get the state with the flag true. Any rotary of the strip may be named; with 6 strips,
// index 8 means strip 2.
void cIPCtlrManager::SetCCSwitchState(UBYTE index, bool state)
{
    if (mDimensions.strips == 0)
        return;
    UBYTE const s = UBYTE(index % mDimensions.strips);
    if (s < mDimensions.rotaryPushSwitches)
        InformMethodByte(UWORD(mBases[ROTARY_PUSH_SWITCHES] + s), BoolToUBYTE(state));
    if (cIPCtlrSoftCCSettingManager* cc = CCSettingManager(s))
        cc->RotarySwitchStateChanged(state, true);
    if (cIPCtlrSoftCCSettingManager* cc = CCSettingManager(UBYTE(s + mDimensions.strips)))
        cc->RotarySwitchStateChanged(state, true);
}

// The same two rotaries, but for a press that came in as a message: the flag is false and the
// state is not sent out again.
void cIPCtlrManager::MultiCCSwitchStateChanged(UBYTE rotary, bool state)
{
    if (cIPCtlrSoftCCSettingManager* cc = CCSettingManager(rotary))
        cc->RotarySwitchStateChanged(state, false);
    if (cIPCtlrSoftCCSettingManager* cc = CCSettingManager(UBYTE(rotary + mDimensions.strips)))
        cc->RotarySwitchStateChanged(state, false);
}

// ---- Brightness --------------------------------------------------------------------------

// The three displays always get the same value.
static void BrightnessBytes(UWORD value, UBYTE (&data)[6])
{
    // The value is written three times, high byte first: 0x0102 becomes 01 02 01 02 01 02.
    for (int i = 0; i < 3; ++i) {
        data[2 * i] = UBYTE(value >> 8);
        data[2 * i + 1] = UBYTE(value);
    }
}

void cIPCtlrManager::InformOtherObjectsOfBrightnessValue(UWORD value)
{
    UBYTE data[6];
    BrightnessBytes(value, data);
    InformMethod(BRIGHTNESS_METHOD, data, 6);
}

void cIPCtlrManager::SetNormalBrightness()
{
    InformOtherObjectsOfBrightnessValue(UWORD(BrightnessStep() * BRIGHTNESS_PER_STEP));
    mDimmed = false;
}

// At step 0 no value is sent, since the dimmed level is not to replace the lowest setting. mDimmed
// is still set, otherwise the ticks would go on and try to dim each time.
void cIPCtlrManager::DimDisplays()
{
    if (BrightnessStep() != 0)
        InformOtherObjectsOfBrightnessValue(DIMMED_BRIGHTNESS);
    mDimmed = true;
}

// Moves up one step on each press and starts again at 0 after MAX_BRIGHTNESS_STEP. The release
// does nothing, so one push of the key counts once. The new step is stored before it is sent.
void cIPCtlrManager::BrightnessSwitchPressed(bool pressed)
{
    if (!pressed)
        return;
    UWORD const step = UWORD((BrightnessStep() + 1) % (MAX_BRIGHTNESS_STEP + 1));
    std::memcpy(mBrightnessCell, &step, sizeof(step));
    InformOtherObjectsOfBrightnessValue(UWORD(step * BRIGHTNESS_PER_STEP));
}

void cIPCtlrManager::AutoDimChanged(cTWNetMessage& message)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%s: auto-dim message of %d bytes dropped", GetName(), int(message.GetLength()));
        return;
    }
    *mAutoDimCell = BoolToUBYTE(UBYTEToBool(message.GetDataBufferUBYTE(0)));
    // Switching auto-dim off while dimmed restores the brightness at once, because ActionTick
    // returns early when auto-dim is off and would never do it.
    if (!AutoDim() && mDimmed)
        SetNormalBrightness();
    InformOtherObjects(message);
}

void cIPCtlrManager::ActionTick()
{
    cIPCtlrManagerBase::ActionTick();
    if (!AutoDim())
        return;
    if (mIdleCounter < IDLE_TICKS_BEFORE_DIMMING) {
        ++mIdleCounter;
        // A count below the limit while dimmed means something has reset it since, so this is
        // where the displays wake up, one tick after the activity at the latest.
        if (mDimmed)
            SetNormalBrightness();
    }
    // Checked after the count has moved on, so the tick that reaches the limit also dims. mDimmed
    // keeps the value from being sent again on later ticks.
    if (mIdleCounter >= IDLE_TICKS_BEFORE_DIMMING && !mDimmed)
        DimDisplays();
    UpdateActionTick();
}

// ---- Sync --------------------------------------------------------------------------------

void cIPCtlrManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    switch (sourceMethod) {
    case AUTO_DIM_METHOD: {
        UBYTE const v = BoolToUBYTE(AutoDim());
        Reply(connectionId, handle, destinationMethod, &v, 1);
        return;
    }
    case LAYER_METHOD: Reply(connectionId, handle, destinationMethod, &mCurrentLayer, 1); return;
    case BRIGHTNESS_METHOD: {
        UBYTE data[6];
        BrightnessBytes(UWORD(BrightnessStep() * BRIGHTNESS_PER_STEP), data);
        Reply(connectionId, handle, destinationMethod, data, 6);
        // The subscriber has just been sent the normal brightness, so the idle count starts again.
        // If the other displays are dim, the next tick brightens them too. The tick list is
        // updated here by hand, as this call does not pass through the sAfter object of
        // EntrypointMessage.
        mIdleCounter = 0;
        UpdateActionTick();
        return;
    }
    default: break;
    }
    int item = 0;
    int const block = BlockOf(sourceMethod, item);
    sDimensions const& d = mDimensions;
    switch (block) {
    case LAMP_STATES: {
        // Read from the LED object itself, since no copy of the lamp states is kept here. Without
        // an object the lamp counts as off.
        UBYTE const v = mSoftLEDs[size_t(item)] ? mSoftLEDs[size_t(item)]->CurrentLEDValue() : 0;
        Reply(connectionId, handle, destinationMethod, &v, 1);
        return;
    }
    case PRESS_SETTINGS:
    case RELEASE_SETTINGS:
    case LAMP_SETTINGS: {
        // The count cannot be zero here: BlockOf only returns a block that has at least one item,
        // so the divisions below are sound.
        int const count = block == LAMP_SETTINGS ? d.lamps : d.switches;
        UBYTE const layer = UBYTE(item / count);
        UBYTE const i = UBYTE(item % count);
        cSoftControlSetting const setting = block == PRESS_SETTINGS   ? PressSetting(layer, i)
                                            : block == RELEASE_SETTINGS ? ReleaseSetting(layer, i)
                                                                        : LEDSetting(layer, i);
        setting.SetLengthAndPackMessage(mOut);
        SendOut(connectionId, handle, destinationMethod);
        return;
    }
    case CC_SETTINGS:
        CCSetting(UBYTE(item / d.ccs), UBYTE(item % d.ccs)).SetLengthAndPackMessage(mOut);
        SendOut(connectionId, handle, destinationMethod);
        return;
    case CC_VALUES: {
        UBYTE data[2] = {UBYTE(mCCValues[size_t(item)] >> 8), UBYTE(mCCValues[size_t(item)])};
        Reply(connectionId, handle, destinationMethod, data, 2);
        return;
    }
    case CC_RANGES: {
        UWORD const minimum = mCCMinimums[size_t(item)];
        UWORD const maximum = mCCMaximums[size_t(item)];
        UBYTE data[5] = {UBYTE(minimum >> 8), UBYTE(minimum), UBYTE(maximum >> 8), UBYTE(maximum),
                         BoolToUBYTE(mCCMinusInfinity[size_t(item)])};
        Reply(connectionId, handle, destinationMethod, data, 5);
        return;
    }
    case ROTARY_PUSH_SWITCHES: {
        cIPCtlrSoftCCSettingManager const* cc = CCSettingManager(UBYTE(item));
        // Asks the rotary manager with the same number as the push switch whether it is held; a
        // missing manager counts as not held.
        UBYTE const v = BoolToUBYTE(cc && cc->IsRotaryHeld());
        Reply(connectionId, handle, destinationMethod, &v, 1);
        return;
    }
    case CC_LATCHING: {
        UBYTE const v = BoolToUBYTE(CCSetting(mCurrentLayer, UBYTE(item + d.rotaryPushSwitches)).mFunction !=
                                    cIPCtlrContinuousControllerSetting::CC_UNUSED);
        Reply(connectionId, handle, destinationMethod, &v, 1);
        return;
    }
    default: cIPCtlrManagerBase::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod); return;
    }
}

// ---- Status ------------------------------------------------------------------------------

void cIPCtlrManager::AnswerStatus(cTWNetMessage const& message)
{
    sDimensions const& d = mDimensions;
    int length = 4;
    for (UBYTE layer = 0; layer < d.layers; ++layer) {
        for (UBYTE s = 0; s < d.switches; ++s)
            length += PressSetting(layer, s).GetMessageLength() + ReleaseSetting(layer, s).GetMessageLength();
        for (UBYTE lamp = 0; lamp < d.lamps; ++lamp)
            length += LEDSetting(layer, lamp).GetMessageLength();
        length += d.ccs * cIPCtlrContinuousControllerSetting::kSizeofData;
    }
    mOut.SetLength(UWORD(length));
    mOut.SetDataBufferUBYTE(CURRENT_VERSION, 0);
    mOut.SetDataBufferUWORD(BrightnessStep(), 1);
    mOut.SetDataBufferUBYTE(BoolToUBYTE(AutoDim()), 3);
    // The records start after one byte of version, two of brightness step and one of auto-dim.
    int offset = 4;
    for (UBYTE layer = 0; layer < d.layers; ++layer) {
        for (UBYTE s = 0; s < d.switches; ++s) {
            PressSetting(layer, s).PackMessage(mOut, offset);
            ReleaseSetting(layer, s).PackMessage(mOut, offset);
        }
        for (UBYTE lamp = 0; lamp < d.lamps; ++lamp)
            LEDSetting(layer, lamp).PackMessage(mOut, offset);
        for (UBYTE cc = 0; cc < d.ccs; ++cc)
            CCSetting(layer, cc).PackMessage(mOut, offset);
    }
    SendOut(message.mConnectionId, message.mSource, M_REPLY_OK);
}

// Takes over a record like the one AnswerStatus writes. It first checks and reads all of it into
// local lists and only then changes the store, so a bad record leaves the settings as they were.
// Afterwards only differences are applied and announced.
void cIPCtlrManager::ApplyStatus(cTWNetMessage const& message)
{
    sDimensions const& d = mDimensions;
    UBYTE const version = message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0;
    if (version != IP_CONTROLLER_MANAGER_VERSION_1 && version != IP_CONTROLLER_MANAGER_VERSION_2) {
        TRACE_ERR("Version number mismatch, Version  = %d", int(version));
        return;
    }
    // Version 1 has no auto-dim byte, so its records start at 3 instead of 4.
    int offset = version == IP_CONTROLLER_MANAGER_VERSION_1 ? 3 : 4;
    if (!message.HasBytes(0, offset)) {
        TRACE_ERR("%s: status record of %d bytes cut short; nothing changed", GetName(), int(message.GetLength()));
        return;
    }
    UWORD const brightness = message.GetDataBufferUWORD(1);
    if (brightness > MAX_BRIGHTNESS_STEP) {
        TRACE_ERR("%s: status record with brightness step %d refused; nothing changed", GetName(), int(brightness));
        return;
    }
    // The whole record is read before anything is applied: a record cut short changes nothing.
    cTWNetMessage& in = const_cast<cTWNetMessage&>(message);
    std::vector<cSoftControlSetting> settings;   // per layer: press, release per switch; then lamps
    std::vector<cIPCtlrContinuousControllerSetting> ccSettings;
    for (UBYTE layer = 0; layer < d.layers; ++layer) {
        for (int k = 0; k < 2 * d.switches + d.lamps; ++k) {
            cSoftControlSetting setting;
            // Each successful read moves offset on to the next record, so the loops have to ask
            // for the records in exactly the order they were packed.
            if (!setting.FromMessage(in, offset)) {
                TRACE_ERR("%s: status record cut short in layer %d; nothing changed", GetName(), int(layer));
                return;
            }
            settings.push_back(setting);
        }
        for (UBYTE cc = 0; cc < d.ccs; ++cc) {
            cIPCtlrContinuousControllerSetting setting;
            if (!setting.FromMessage(in, offset)) {
                TRACE_ERR("%s: status record cut short in layer %d; nothing changed", GetName(), int(layer));
                return;
            }
            ccSettings.push_back(setting);
        }
    }

    // The cell is written first because SetNormalBrightness works out the value it sends from the
    // stored step. It also clears the dimmed state.
    std::memcpy(mBrightnessCell, &brightness, sizeof(brightness));
    SetNormalBrightness();
    // A version 1 record says nothing about auto-dim, so the stored choice is kept.
    if (version == IP_CONTROLLER_MANAGER_VERSION_2) {
        bool const autoDim = UBYTEToBool(message.GetDataBufferUBYTE(3));
        if (autoDim != AutoDim()) {
            *mAutoDimCell = BoolToUBYTE(autoDim);
            if (!autoDim && mDimmed)
                SetNormalBrightness();
            InformMethodByte(AUTO_DIM_METHOD, BoolToUBYTE(autoDim));
        }
    }
    size_t next = 0;
    size_t nextCC = 0;
    for (UBYTE layer = 0; layer < d.layers; ++layer) {
        for (UBYTE s = 0; s < d.switches; ++s) {
            for (eSettingKind kind : {PRESS, RELEASE}) {
                // The index moves on as the record is fetched, before the comparison can skip it.
                // Otherwise an unchanged setting would put all later ones out of step.
                cSoftControlSetting const& setting = settings[next++];
                if (setting == (kind == PRESS ? PressSetting(layer, s) : ReleaseSetting(layer, s)))
                    continue;
                // Stores first and informs second, since the message is packed from the cell.
                // Records equal to the stored ones were skipped above, so linked objects hear only
                // of real changes.
                NewSetting(kind, layer, s, setting);
                InformOtherObjectsOfNewSetting(kind, layer, s);
            }
        }
        for (UBYTE lamp = 0; lamp < d.lamps; ++lamp) {
            cSoftControlSetting const& setting = settings[next++];
            if (setting == LEDSetting(layer, lamp))
                continue;
            NewSetting(LAMP, layer, lamp, setting);
            InformOtherObjectsOfNewSetting(LAMP, layer, lamp);
        }
        for (UBYTE cc = 0; cc < d.ccs; ++cc) {
            // Rotary records were collected in a list of their own and need their own index,
            // running over all layers without going back to 0.
            cIPCtlrContinuousControllerSetting const& setting = ccSettings[nextCC++];
            if (setting == CCSetting(layer, cc))
                continue;
            NewContinuousControllerSetting(layer, cc, setting);
            InformOtherObjectsOfNewCCSetting(layer, cc);
        }
    }
}
