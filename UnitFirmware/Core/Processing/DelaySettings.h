#pragma once
// "Delay Settings", one per unit: how the pages show delays (the units of the input, mix and
// crossover delays) and the air temperature they use to turn samples into distances. The
// unit itself only keeps and reports them.
//
// Parameters: 0-2 (4096-4098) input, mix and crossover delay units (UBYTE: 0 milliseconds,
// 1 metres, 2 feet, 3 samples), 3 (4099) air temperature (UWORD, 0x8000 + degrees C x 256).
// Status record (version 1, 6 bytes): version, the three unit bytes, the temperature word.
// It has no recall filter: a scene recall (14) is not taken.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

class cDelaySettings : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;
    static constexpr UWORD SENTINEL_BEGINNING = 54890;   // 0xD66A
    static constexpr UWORD SENTINEL_END = 30462;         // 0x76FE
    static constexpr UBYTE DELAY_SETTINGS_VERSION_1 = 1;
    static constexpr int STATUS_LENGTH = 6;
    static constexpr UWORD DEFAULT_TEMPERATURE = 37888;   // 20 degrees C

    enum eParameter : UWORD { INPUT_UNITS = 0, MIX_UNITS = 1, XOVER_UNITS = 2, TEMPERATURE = 3 };
    enum eDelayUnits : UBYTE { MILLISECONDS = 0, METRES = 1, FEET = 2, SAMPLES = 3 };

    explicit cDelaySettings(cNonVolatileStorageManager& storage);
    ~cDelaySettings() override;

    // Units milliseconds and 20 degrees C; all four sent.
    void LoadDefaults();
    // Store one value and send it.
    void SetInputUnits(UBYTE units) { SetUnits(INPUT_UNITS, units); }
    void SetMixUnits(UBYTE units) { SetUnits(MIX_UNITS, units); }
    void SetXOverUnits(UBYTE units) { SetUnits(XOVER_UNITS, units); }
    void SetTemperature(UWORD temperature);

    UBYTE GetUnits(eParameter which) const;
    UWORD GetTemperature() const;
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;

private:
    void SetUnits(eParameter which, UBYTE units);
    void StoreUnits(eParameter which, UBYTE units);
    void InformAll();

    cStoredCells mCells;
    // Each unit is kept as a 32-bit value and travels as one byte.
    UBYTE* mUnits[3];
    UBYTE* mTemperature;
};
