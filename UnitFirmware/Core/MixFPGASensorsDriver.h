#pragma once
// The on-chip system monitor of an FPGA (temperature and supply voltages) read over SPI,
// and the test expansion module's driver. Without hardware the readings are 0 and the test
// module never becomes ready.
#include "UnitFirmware/Core/SPIMasterBase.h"

#include <QString>

class cMixFPGASensorsDriver
{
public:
    enum ePrintControl : ULONG
    {
        PRINT_CONTROL_QUIET = 2,
        PRINT_CONTROL_LOG_READINGS = 4
    };
    enum eSensorType : ULONG
    {
        SENSOR_SUPPLY_VOLTAGE = 0,
        SENSOR_TEMPERATURE = 1
    };
    struct sSensor
    {
        UBYTE mRegister;
        eSensorType mType;
        const char* mName;
        bool mKept;
    };
    static constexpr int SENSOR_COUNT = 12;
    static const sSensor SENSORS[SENSOR_COUNT];
    static constexpr UWORD TICKS_PER_READING = 250;
    static constexpr UWORD SENSOR_CLOCK_KHZ = 1000;

    cMixFPGASensorsDriver(cSPIMasterBase* spi, eSPIChipSelect chipSelect, UBYTE device, QString const& name,
                          ePrintControl printControl, bool shortReply, bool prefix1, UBYTE prefix1Byte, bool prefix2,
                          UBYTE prefix2Byte);
    virtual ~cMixFPGASensorsDriver();

    void TickEvent();
    void SetSensorAddress(UBYTE index);
    void ReadSensorValue(UBYTE index);
    static float ConvertRawSensorValue(float raw, eSensorType type);

    bool ValueValid() const { return mValueValid; }
    float GetValue() const { return mValue; }
    QString const& GetName() const { return mName; }

private:
    int Prefixes(UBYTE* out) const;

    cSPIMasterBase* mSPI;
    eSPIChipSelect mChipSelect;
    UBYTE mDevice;
    QString mName;
    ePrintControl mPrintControl;
    bool mShortReply;
    bool mPrefix1;
    UBYTE mPrefix1Byte;
    bool mPrefix2;
    UBYTE mPrefix2Byte;
    bool mValueValid;
    float mValue;
    UWORD mTickCounter;
};

// The test expansion module (module id 33): a start-up handshake and one-byte messages.
class cModMiniTestDriver
{
public:
    static constexpr UBYTE START_CODE = 0x5A;
    static constexpr UBYTE READY_CODE = 0x21;
    static constexpr UBYTE ACKNOWLEDGE_CODE = 0xA5;

    explicit cModMiniTestDriver(cSPIMasterBase* spi);
    virtual ~cModMiniTestDriver();

    static void WriteMessage(cSPIMasterBase* spi, eSPIChipSelect chipSelect, UBYTE byte);
    UBYTE ReadStatusMessage(cSPIMasterBase* spi);
    bool Ready() const { return mReady; }

private:
    bool mReady;
};
