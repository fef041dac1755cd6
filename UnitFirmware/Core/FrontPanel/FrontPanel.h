#pragma once
// "Unit Front Panel" of the 32/16-channel units: the 160 × 128 LCD, the Up, Down and Select
// keys and eight soft keys with RGB LEDs. It keeps the soft keys' setting records in the
// store and builds their soft controls through the factory; cycles the LCD between the
// splash animation and three information screens (versions, IP settings, diagnostics); lets
// a soft control take the LCD over for a page of its own; and sends every LCD update to its
// linked objects as screen messages, which is how the application's virtual front panel
// shows the screen.
//
// Screen message (parameters 4115 and 4116): x, y, w, h (a byte each), then 3 × w × h bytes
// of red, green and blue, column by column. An update too big for one message goes as two
// halves of its rows, the first on 4115 and the last on 4116.
#include "UnitFirmware/Core/FrontPanel/PanelImage.h"
#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QRect>
#include <QString>

#include <vector>

class cAXIToSPIVideoController;
class cFPSarnelSceneHeaderGetter;
class cFrontPanelDriver;
class cFrontPanelLEDDriver;
class cFrontPanelSwitchDriver;
class cHWGPIODriverBase;
class cLinuxMemoryMapper;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cSoftLEDControl;
class cSoftSwitchControl;
class cVBBoxTovemark;

class cFrontPanel : public cNetObject
{
public:
    static constexpr char const* OBJECT_NAME = "Unit Front Panel";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 45;
    static constexpr int SLOTS = 8;
    static constexpr UWORD SENTINEL_BEGINNING = 5034;
    static constexpr UWORD SENTINEL_END = 5195;
    static constexpr UBYTE CURRENT_VERSION = 1;

    static constexpr UWORD METHOD_UP = PARAMETER_BASE + 0;
    static constexpr UWORD METHOD_DOWN = PARAMETER_BASE + 1;
    static constexpr UWORD METHOD_SELECT = PARAMETER_BASE + 2;
    static constexpr UWORD METHOD_FIRST_SOFT_KEY = PARAMETER_BASE + 3;      // 4099-4106
    static constexpr UWORD METHOD_FIRST_LED = PARAMETER_BASE + 11;          // 4107-4114
    static constexpr UWORD METHOD_SCREEN_PART = PARAMETER_BASE + 19;        // 4115
    static constexpr UWORD METHOD_SCREEN_LAST_PART = PARAMETER_BASE + 20;   // 4116
    static constexpr UWORD METHOD_FIRST_PRESS_SETTING = PARAMETER_BASE + 21;     // 4117-4124
    static constexpr UWORD METHOD_FIRST_RELEASE_SETTING = PARAMETER_BASE + 29;   // 4125-4132
    static constexpr UWORD METHOD_FIRST_LED_SETTING = PARAMETER_BASE + 37;       // 4133-4140

    // Screen modes.
    enum eScreenMode : UBYTE { MODE_IP_SETTINGS = 0, MODE_VERSIONS = 1, MODE_DIAGNOSTICS = 2, MODE_HOME = 3, MODE_PAGE = 4 };
    static constexpr UBYTE NO_OWNER = 255;
    // An update of this many pixel bytes or more goes as two messages.
    static constexpr int SPLIT_BYTES = 39997;
    static constexpr int SCREEN_HEADER_LENGTH = 4;
    // Ticks between splash frames, between redraws of the information screens and between
    // changes of the blinking output; the hardware output that blinks.
    static constexpr int SPLASH_FRAME_TICKS = 5;
    static constexpr int SPLASH_FRAMES = 16;
    static constexpr UBYTE REFRESH_TICKS = 25;
    static constexpr UBYTE BLINK_TICKS = 25;
    static constexpr UBYTE BLINK_OUTPUT = 12;
    // The rows of the diagnostics screen that its periodic redraw updates.
    static constexpr int DIAGNOSTICS_REFRESH_ROWS = 90;

    cFrontPanel(cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration, UBYTE numberOfSlots,
                cAXIToSPIVideoController& videoController, cVBBoxTovemark* box, cHWGPIODriverBase* gpio,
                cLinuxMemoryMapper& mapper);
    ~cFrontPanel() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // The one way to change the LCD: shows rect of the full-screen image, sends it to the
    // linked objects and keeps it in the screen copy.
    void UpdateScreen(cPanelImage const& image, QRect const& rect);
    void SendScreen(cPanelImage const& image, QRect const& rect);
    void ChangeScreens(bool down);
    void UpdateScreen(bool wholeScreen);
    void ShowIPSettingsScreen();
    void ShowVersionsScreen();
    void ShowDiagnosticsScreen(bool wholeScreen);
    void DrawChromaticMeter(UBYTE red, UBYTE green, UBYTE blue);
    void RelinquishScreenControl();
    void NewSceneHeader(UWORD scene);
    // Eight switch flags and eight LED flags of the unit's recall filter.
    void SetSceneFilters(bool const* switchFlags, bool const* ledFlags);
    void NewMixerConfiguration();
    // The unit's status colour, drawn while the diagnostics screen shows.
    void SetRGBLED(UBYTE red, UBYTE green, UBYTE blue);
    static ULONG GetQtColourFromColour(UBYTE code);
    // One splash frame is ready (the splash is drawn here, frame by frame).
    void FrameChanged(int frameNumber);
    static void DrawSplashFrame(int frameNumber, cPanelImage& image);

    cFrontPanelDriver* GetFrontPanelDriver() const { return mDriver; }
    cFPSarnelSceneHeaderGetter* GetSceneHeaderGetter() const { return mSceneHeaderGetter; }
    cPanelImage const& GetScreenCopy() const { return mScreenCopy; }
    UBYTE GetScreenMode() const { return mScreenMode; }
    UBYTE GetScreenOwner() const { return mScreenOwner; }
    bool GetBlinkState() const { return mBlinkState; }
    UBYTE GetRGBLED(int colour) const { return colour >= 0 && colour < 3 ? mRGB[colour] : 0; }
    cUnitSoftControlSetting GetPressSetting(int slot) const { return Record(PRESS, slot); }
    cUnitSoftControlSetting GetReleaseSetting(int slot) const { return Record(RELEASE, slot); }
    cUnitSoftControlSetting GetLEDSetting(int slot) const { return Record(LED, slot); }
    cSoftSwitchControl* GetPressControl(int slot) const { return InSlots(slot) ? mPress[slot] : nullptr; }
    cSoftSwitchControl* GetReleaseControl(int slot) const { return InSlots(slot) ? mRelease[slot] : nullptr; }
    cSoftLEDControl* GetSoftLED(int slot) const { return InSlots(slot) ? mLEDs[slot] : nullptr; }
    bool IsSwitchRecallSafe(int slot) const { return InSlots(slot) && mSwitchRecallSafe[slot]; }
    bool IsLEDRecallSafe(int slot) const { return InSlots(slot) && mLEDRecallSafe[slot]; }
    bool WasFreshStore() const { return mFreshStore; }
    cAXIToSPIVideoController& GetVideoController() const { return mVideoController; }
    cVBBoxTovemark* GetBox() const { return mBox; }
    cHWGPIODriverBase* GetHWGPIODriver() const { return mGPIO; }

private:
    enum eKind { PRESS = 0, RELEASE = 1, LED = 2 };
    static bool InSlots(int slot) { return slot >= 0 && slot < SLOTS; }
    UBYTE* Cell(eKind kind, int slot) const { return mCells.Cell(size_t(kind * SLOTS + slot)); }
    cUnitSoftControlSetting Record(eKind kind, int slot) const;
    void StoreRecord(eKind kind, int slot, cSoftControlSetting const& setting);
    UWORD SettingMethod(eKind kind, int slot) const;
    void InformRecord(eKind kind, int slot);

    void CreateFrontPanelSwitchesAndLEDs();
    void CreateAssignments();
    void CreateSoftSwitches();
    void CreateSoftLEDs();
    void CreateSoftSwitch(int slot);
    void CreateSoftLED(int slot);
    void DestroySoftSwitch(int slot);
    void DestroySoftLED(int slot);
    QByteArray ControlName(eKind kind, int slot) const;
    void NewSoftSwitchPressSetting(int slot, cSoftControlSetting const& setting);
    void NewSoftSwitchReleaseSetting(int slot, cSoftControlSetting const& setting);
    void NewSoftLEDSetting(int slot, cSoftControlSetting const& setting);
    // The owner is told it lost the screen, and the home screen comes back.
    void ReturnToHome();
    void ShowHome();

    void UpKey(bool pressed);
    void DownKey(bool pressed);
    void SelectKey(bool pressed);
    void SoftKey(int slot, bool pressed, cTWNetMessage& message);
    void SettingMessage(eKind kind, int slot, cTWNetMessage& message);
    void GetStatus(cTWNetMessage const& request);
    void SetStatus(cTWNetMessage& message, bool fromSetCurrentStore);
    void SendScreenPart(cPanelImage const& image, QRect const& rect, UWORD method);
    // A line of an information screen: its rows and its text.
    struct sInfoLine {
        int top;
        int bottom;
        QString text;
    };
    void DrawInfoScreen(QString const& title, std::vector<sInfoLine> const& lines, QRect const& shown);

    cMixerConfigurationBase& mMixerConfiguration;
    cAXIToSPIVideoController& mVideoController;
    cVBBoxTovemark* mBox;
    cHWGPIODriverBase* mGPIO;
    cStoredCells mCells;
    bool mFreshStore = false;
    cFrontPanelDriver* mDriver = nullptr;
    cFPSarnelSceneHeaderGetter* mSceneHeaderGetter = nullptr;

    cFrontPanelSwitchDriver* mUpSwitch = nullptr;
    cFrontPanelSwitchDriver* mDownSwitch = nullptr;
    cFrontPanelSwitchDriver* mSelectSwitch = nullptr;
    cFrontPanelSwitchDriver* mKeySwitches[SLOTS] = {};
    cFrontPanelLEDDriver* mLEDDrivers[SLOTS] = {};
    cSoftSwitchControl* mPress[SLOTS] = {};
    cSoftSwitchControl* mRelease[SLOTS] = {};
    cSoftLEDControl* mLEDs[SLOTS] = {};
    bool mSwitchRecallSafe[SLOTS];
    bool mLEDRecallSafe[SLOTS];

    cPanelImage mHomeImage;
    cPanelImage mScreenCopy;
    int mMostRecentFrame = 0;
    int mLastFrameShown = 0;
    int mSplashTicks = 0;
    UBYTE mScreenMode = MODE_HOME;
    UBYTE mScreenOwner = NO_OWNER;
    UBYTE mFrameCheck = 0;
    UWORD mRefreshCounter = 0;
    UBYTE mBlinkCounter = 0;
    bool mBlinkState = true;
    bool mWholeScreen = false;
    UBYTE mRGB[3] = {0, 0, 0};
};
