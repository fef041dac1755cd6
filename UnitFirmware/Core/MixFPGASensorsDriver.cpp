/*
 * Samples an FPGA's temperature and supply voltage registers over SPI and runs a short start-up
 * handshake with a test module. A tick counter starts a pass over the sensor table; for each entry
 * one transaction selects the register and the next one fetches it, so the two must stay paired in
 * that order. Raw words become degrees or volts, but only an entry marked as kept reaches the
 * stored value and the optional log. With a null SPI master neither driver touches the bus, so the
 * value stays invalid and the module not ready.
 */
#include "UnitFirmware/Core/MixFPGASensorsDriver.h"

#include "TWNet/Core/Trace.h"

// There is one mValue for the whole table, so a second entry marked as kept would overwrite the
// first one's reading on every pass.
const cMixFPGASensorsDriver::sSensor cMixFPGASensorsDriver::SENSORS[SENSOR_COUNT] = {
    {0x00, SENSOR_TEMPERATURE, "Core Temperature (C)", true},
    {0x20, SENSOR_TEMPERATURE, "Core Temp Max (C)", false},
    {0x24, SENSOR_TEMPERATURE, "Core Temp Min (C)", false},
    {0x01, SENSOR_SUPPLY_VOLTAGE, "Core Voltage (V)", false},
    {0x21, SENSOR_SUPPLY_VOLTAGE, "Core Voltage Max (V)", false},
    {0x25, SENSOR_SUPPLY_VOLTAGE, "Core Voltage Min (V)", false},
    {0x02, SENSOR_SUPPLY_VOLTAGE, "VCCAux (V)", false},
    {0x22, SENSOR_SUPPLY_VOLTAGE, "VCCAux Max (V)", false},
    {0x26, SENSOR_SUPPLY_VOLTAGE, "VCCAux Min (V)", false},
    {0x0F, SENSOR_SUPPLY_VOLTAGE, "VCCO_DDR (V)", false},
    {0x2A, SENSOR_SUPPLY_VOLTAGE, "VCCO_DDR Max (V)", false},
    {0x2E, SENSOR_SUPPLY_VOLTAGE, "VCCO_DDR Min (V)", false},
};

cMixFPGASensorsDriver::cMixFPGASensorsDriver(cSPIMasterBase* spi, eSPIChipSelect chipSelect, UBYTE device,
                                             QString const& name, ePrintControl printControl, bool shortReply,
                                             bool prefix1, UBYTE prefix1Byte, bool prefix2, UBYTE prefix2Byte)
    : mSPI(spi)
    , mChipSelect(chipSelect)
    , mDevice(device)
    , mName(name)
    , mPrintControl(printControl)
    , mShortReply(shortReply)
    , mPrefix1(prefix1)
    , mPrefix1Byte(prefix1Byte)
    , mPrefix2(prefix2)
    , mPrefix2Byte(prefix2Byte)
    , mValueValid(false)
    , mValue(0.0f)
    , mTickCounter(0)
{
}

cMixFPGASensorsDriver::~cMixFPGASensorsDriver() = default;

// Writes zero to two bytes and returns how many; callers use that count as the offset of
// everything after the prefixes, and out needs room for two.
int cMixFPGASensorsDriver::Prefixes(UBYTE* out) const
{
    int n = 0;
    if (mPrefix1)
        out[n++] = mPrefix1Byte;
    if (mPrefix2)
        out[n++] = mPrefix2Byte;
    return n;
}

void cMixFPGASensorsDriver::TickEvent()
{
    // Ticks 1 to 249 return here; the 250th makes the whole pass over the table.
    if (++mTickCounter < TICKS_PER_READING)
        return;
    mTickCounter = 0;
    SetSensorAddress(0);
    for (UBYTE i = 0; i < SENSOR_COUNT - 1; ++i)
    {
        ReadSensorValue(i);
        SetSensorAddress(UBYTE(i + 1));
    }
    ReadSensorValue(SENSOR_COUNT - 1);
}

void cMixFPGASensorsDriver::SetSensorAddress(UBYTE index)
{
    if (mSPI == nullptr || index >= SENSOR_COUNT)
        return;
    UBYTE bytes[2 + 5];
    int n = Prefixes(bytes);
    bytes[n++] = UBYTE(mDevice | 1);
    bytes[n++] = 0x00;
    bytes[n++] = 0x00;
    bytes[n++] = 0x02;
    bytes[n++] = SENSORS[index].mRegister;
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = SENSOR_CLOCK_KHZ;
    config.mWriteOnly = true;
    config.mChipSelect = mChipSelect;
    mSPI->SPITransaction(config, bytes, ULONG(n));
}

void cMixFPGASensorsDriver::ReadSensorValue(UBYTE index)
{
    if (mSPI == nullptr || index >= SENSOR_COUNT)
        return;
    UBYTE bytes[2 + 4 + 7] = {};
    int const prefixes = Prefixes(bytes);
    int n = prefixes;
    bytes[n++] = UBYTE(mDevice | 4);
    bytes[n++] = 0x00;
    bytes[n++] = 0x00;
    bytes[n++] = 0x02;
    n += 7;
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = SENSOR_CLOCK_KHZ;
    config.mChipSelect = mChipSelect;
    mSPI->SPITransaction(config, bytes, ULONG(n));
    // The offset skips the prefixes and the four command bytes. With two prefixes and the long
    // reply the value lies in bytes 11 and 12, the last two of the buffer.
    int const at = prefixes + (mShortReply ? 5 : 9);
    UWORD const word = UWORD((bytes[at] << 8) | bytes[at + 1]);
    // The reading is the upper twelve bits of the word: 0x9770 gives 2423, about 25.0 C as a
    // temperature, and 0x5550 gives 1365, about 1.0 V as a voltage.
    float const value = ConvertRawSensorValue(float(word >> 4), SENSORS[index].mType);
    if (!SENSORS[index].mKept)
        return;
    mValue = value;
    mValueValid = true;
    if (mPrintControl == PRINT_CONTROL_LOG_READINGS)
    {
        // The array needs a name because constData() points into it until the trace call has
        // finished.
        QByteArray const text =
            QString("%1 %2 %3").arg(mName).arg(SENSORS[index].mName).arg(double(value), 0, 'g', 3).toLocal8Bit();
        TRACE_DIAG("%s", text.constData());
    }
}

float cMixFPGASensorsDriver::ConvertRawSensorValue(float raw, eSensorType type)
{
    switch (type)
    {
    case SENSOR_TEMPERATURE: return float(double(raw) * 0.12304077 - 273.15);
    case SENSOR_SUPPLY_VOLTAGE: return float(double(raw) * 0.0007324219);
    default: return 0.0f;
    }
}

cModMiniTestDriver::cModMiniTestDriver(cSPIMasterBase* spi)
    : mReady(false)
{
    if (spi == nullptr)
        return;
    // The status is read between the two writes because it sets mReady, which decides whether the
    // module is sent the acknowledge code or 0.
    WriteMessage(spi, SPI_CS_EXPANSION_MODULE_MESSAGES, START_CODE);
    ReadStatusMessage(spi);
    WriteMessage(spi, SPI_CS_EXPANSION_MODULE_STATUS, mReady ? ACKNOWLEDGE_CODE : 0);
}

cModMiniTestDriver::~cModMiniTestDriver() = default;

void cModMiniTestDriver::WriteMessage(cSPIMasterBase* spi, eSPIChipSelect chipSelect, UBYTE byte)
{
    if (spi == nullptr)
        return;
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = 1000;
    config.mWriteOnly = true;
    config.mChipSelect = chipSelect;
    spi->SPITransaction(config, &byte, 1);
}

UBYTE cModMiniTestDriver::ReadStatusMessage(cSPIMasterBase* spi)
{
    if (spi == nullptr)
        return 0;
    UBYTE byte = 0;
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = 1000;
    config.mReadOnly = true;
    config.mChipSelect = SPI_CS_EXPANSION_MODULE_STATUS;
    spi->SPITransaction(config, &byte, 1);
    // Only the low six bits count, so 0x21 and 0x61 both mean ready. Each read sets the flag anew
    // and can also withdraw it.
    mReady = (byte & 0x3F) == READY_CODE;
    return UBYTE(byte & 0x3F);
}
