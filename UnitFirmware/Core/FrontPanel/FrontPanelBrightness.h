/*
 * Describes a network object that holds three one-byte levels and works with two hardware objects,
 * either of which may be null. The level pointers are the single copy of each value: getters,
 * status records and hardware writes all go through them. A parameter number less PARAMETER_BASE
 * is the index of a level, in the order screen, LEDs, backlight.
 */
#pragma once
// "Unit Front Panel Brightness": the 32/16-channel unit's screen, LED and backlight levels,
// kept in non-volatile storage, applied at start and on every change, and part of scenes
// through the status record (version 1: screen, LEDs, backlight).
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/NetObject.h"

class cFrontPanelDriver;
class cNonVolatileStorageManager;
class cZynqClockControl;

class cFrontPanelBrightness : public cNetObject
{
public:
    // Also the loop bound when all levels are applied or announced, so it must match the methods
    // below.
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UWORD METHOD_SCREEN = PARAMETER_BASE + 0;
    static constexpr UWORD METHOD_LEDS = PARAMETER_BASE + 1;
    static constexpr UWORD METHOD_BACKLIGHT = PARAMETER_BASE + 2;
    static constexpr UWORD START_SENTINEL = 4900;
    static constexpr UWORD END_SENTINEL = 10280;
    // Written into each status reply and required of each incoming record, so a changed record
    // layout needs a new value.
    static constexpr UBYTE STATUS_VERSION = 1;
    static constexpr UBYTE DEFAULT_SCREEN = 128;
    static constexpr UBYTE DEFAULT_LEDS = 255;
    static constexpr UBYTE DEFAULT_BACKLIGHT = 64;

    cFrontPanelBrightness(cZynqClockControl* clockControl, cFrontPanelDriver* frontPanel,
                          cNonVolatileStorageManager& storage);
    ~cFrontPanelBrightness() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // Holds off unforced status records only; direct level messages still take effect.
    void SetRecallProtected(bool on) { mRecallProtected = on; }
    bool IsRecallProtected() const { return mRecallProtected; }
    UBYTE GetScreenBrightness() const { return *mScreen; }
    UBYTE GetLEDBrightness() const { return *mLEDs; }
    UBYTE GetBacklight() const { return *mBacklight; }
    cZynqClockControl* GetClockControl() const { return mClockControl; }
    cFrontPanelDriver* GetFrontPanelDriver() const { return mFrontPanel; }

private:
    void SetStatus(cTWNetMessage& message, bool forced);
    void GetStatus(cTWNetMessage const& request);
    void ApplyLevels();
    void ApplyLevel(UWORD parameter);
    UBYTE* Level(UWORD parameter) const;
    void InformLevel(UWORD parameter);

    // Neither hardware object is deleted here, so both must stay valid while messages can arrive.
    cZynqClockControl* mClockControl;
    cFrontPanelDriver* mFrontPanel;
    cStoredCells mCells;
    // Set in the constructor body and dereferenced without a check from then on.
    UBYTE* mScreen = nullptr;
    UBYTE* mLEDs = nullptr;
    UBYTE* mBacklight = nullptr;
    bool mRecallProtected = false;
};
