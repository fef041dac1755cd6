#pragma once
// "Chromatic Meter": the colour of the front panel's RGB LED from the unit's highest meter
// level. Five steps, from the loudest (step 0) to the quietest (step 4), each with the lowest
// level that still belongs to it, a colour and an intensity mode, are kept together in one
// stored cell. A level that arrives (256) picks its step, the step's colour is scaled by the
// intensity of the level's whole decibel, and the colour goes out on 0x100F.
//
// Parameters: 0x1000 + k level of step k (gain word), 0x1005 + k its colour (red, green,
// blue), 0x100A + k its intensity mode (byte); 0x100F the LED colour (sent only).
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

class cNonVolatileStorageManager;

class cChromaticMeter : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 16;
    static constexpr int STEPS = 5;
    static constexpr int BELOW_LOWEST_STEP = STEPS;
    static constexpr int STEP_BYTES = 12;
    static constexpr int LOOKUP_ENTRIES = 68;   // 0 dB to -67 dB
    static constexpr UWORD START_SENTINEL = 26293;   // 0x66B5
    static constexpr UWORD END_SENTINEL = 26295;     // 0x66B7
    static constexpr UBYTE STATUS_VERSION = 1;
    static constexpr int STATUS_BYTES = 1 + 6 * STEPS;
    static constexpr UWORD M_METER_VALUE = 256;
    // Above this (about -3 dB) the LED is plain red, whatever the steps say.
    static constexpr SWORD CLIP_LEVEL = -768;

    enum eParameter : UWORD {
        PARAM_LEVEL = 0,        // + step
        PARAM_COLOUR = 5,       // + step
        PARAM_MODE = 10,        // + step
        PARAM_LED_COLOUR = 15,
    };
    enum eIntensityMode : ULONG {
        INTENSITY_FIXED = 0,
        INTENSITY_VARIABLE_1 = 1,   // a ramp over the run of neighbouring steps of the same colour
        INTENSITY_VARIABLE_2 = 2,   // a ramp from -68 dB to 0 dB
    };
    struct sColour {
        UBYTE red = 0;
        UBYTE green = 0;
        UBYTE blue = 0;
        bool operator==(sColour const& o) const { return red == o.red && green == o.green && blue == o.blue; }
        bool operator!=(sColour const& o) const { return !(*this == o); }
    };

    cChromaticMeter(char const* name, cNonVolatileStorageManager& storage);
    ~cChromaticMeter() override;

    // A level from the metering repeater: the LED colour for it, sent on 0x100F.
    void MeterValue(SWORD level);
    // The LED colour for a level (what MeterValue sends).
    sColour ColourForLevel(SWORD level) const;

    // The step of a level: the first step whose level it reaches, BELOW_LOWEST_STEP below
    // the last.
    int MeterValueToStep(SWORD level) const;
    float GetColourIntensityFactor(int step, SWORD level) const;
    SWORD GetMaximumLevel(int step) const;
    SWORD GetMinimumLevel(int step) const;
    // The bounds of the colour band (neighbouring steps of exactly the same colour) that holds
    // the step.
    void GetMaxMinLevelRange(int step, SWORD& maximum, SWORD& minimum) const;
    void CreateIntensityLookup();
    // Every step's level, colour and mode to the linked objects, step by step.
    void InformOtherObjectsOfNewSettings();
    void LoadDefaults();

    SWORD GetStepLevel(int step) const;
    sColour GetStepColour(int step) const;
    ULONG GetStepMode(int step) const;
    // The intensity of whole decibel n below 0 dB (0 outside the lookup).
    float GetIntensity(int n) const { return n >= 0 && n < LOOKUP_ENTRIES ? mIntensity[n] : 0.0f; }
    bool SettingsWereStored() const { return mCells.WereValid(); }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;
    void OtherMessage(cTWNetMessage& message) override;

private:
    struct sStep {
        SWORD level;
        sColour colour;
        ULONG mode;
    };
    sStep ReadStep(int step) const;
    void WriteStep(int step, sStep const& value);
    void WriteDefaultSteps();
    UBYTE* StepCell(int step) const { return mSteps + STEP_BYTES * step; }
    static bool ValidStep(int step) { return step >= 0 && step < STEPS; }

    cStoredCells mCells;
    UBYTE* mSteps;
    float mIntensity[LOOKUP_ENTRIES] = {};
};
