#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstring>

// Parameters: 0x00-0x0F RP6 targets, 0x10-0x1F RP8, 0x20-0x5F RP1, 0x60-0x67 RPGPIO;
// 0x68-0xCF slot states; 0xD0 inhibit.

namespace {
constexpr UWORD TARGETS_RP6 = 0x00;
constexpr UWORD TARGETS_RP8 = 0x10;
constexpr UWORD TARGETS_RP1 = 0x20;
constexpr UWORD TARGETS_RPGPIO = 0x60;
constexpr UWORD STATES_FIRST = 0x68;
} // namespace

cIPCtlrManagerHolderBase::cIPCtlrManagerHolderBase(char const* name, cNonVolatileStorageManager& storage,
                                                   cMixerConfigurationBase& mixerConfiguration,
                                                   nZRXUnitType::eZRXUnitType unitType)
    : cUnitStandInObject(name, NUMBER_OF_PARAMETERS), mMixerConfiguration(mixerConfiguration), mUnitType(unitType)
{
    // The controller managers, which keep the targets in their stored cells, are not part
    // of this build.
    (void)storage;
}

void cIPCtlrManagerHolderBase::SlotsUsed(nZRXUnitType::eZRXUnitType type, int& rp6, int& rp8, int& rp1, int& rpgpio)
{
    rpgpio = 8;
    switch (type) {
    case nZRXUnitType::ZRX_16_DUNMOLE: rp6 = 2; rp8 = 2; rp1 = 8; break;
    case nZRXUnitType::ZRX_32_TOVEMARK: rp6 = 8; rp8 = 8; rp1 = 32; break;
    default: rp6 = 16; rp8 = 16; rp1 = 64; break;
    }
}

QByteArray cIPCtlrManagerHolderBase::Target(UWORD parameter) const
{
    QByteArray value = GetParameterValue(parameter);
    int const end = value.indexOf('\0');
    if (end >= 0)
        value.truncate(end);
    return value.left(TARGET_FIELD - 1);
}

bool cIPCtlrManagerHolderBase::TakeParameter(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter == INHIBIT_PARAMETER) {
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("IP Controller Holder: inhibit without a value ignored");
            return false;
        }
        mInhibited = UBYTEToBool(message.GetDataBufferUBYTE(0));
        return false;   // not passed on
    }
    if (parameter < STATES_FIRST) {
        if (!message.IsStringTerminated(0)) {
            TRACE_ERR("IP Controller Holder: unterminated target name ignored");
            return false;
        }
        QByteArray name(message.GetDataBufferString(0));
        SetParameterValue(parameter, name.left(TARGET_FIELD - 1).append('\0'), false);
        return true;
    }
    // Slot states are reported by the managers, not set.
    return false;
}

namespace {
struct sTargetGroup {
    UWORD first;
    int used;
};
// Record order: RP1 0-63, RP6 0-15, RP8 0-15, RPGPIO 0-7.
constexpr sTargetGroup TARGET_GROUPS[4] = {{TARGETS_RP1, 64}, {TARGETS_RP6, 16}, {TARGETS_RP8, 16}, {TARGETS_RPGPIO, 8}};
} // namespace

bool cIPCtlrManagerHolderBase::GetStatusRecord(cRecordWriter& status) const
{
    QByteArray record(STATUS_LENGTH, '\0');
    record[0] = 1;
    int offset = 1;
    for (auto const& group : TARGET_GROUPS)
        for (int slot = 0; slot < group.used; ++slot, offset += TARGET_FIELD) {
            QByteArray const target = Target(UWORD(group.first + slot));
            record.replace(offset, target.size(), target);
        }
    status.Reserve(record.size());
    for (char byte : record)
        status.Byte(static_cast<UBYTE>(byte));
    return true;
}

bool cIPCtlrManagerHolderBase::SetStatus(cTWNetMessage const& message, bool)
{
    int rp6, rp8, rp1, rpgpio;
    SlotsUsed(mUnitType, rp6, rp8, rp1, rpgpio);
    sTargetGroup const* groups = TARGET_GROUPS;
    int const used[4] = {rp1, rp6, rp8, rpgpio};
    if (!message.HasBytes(0, 1) || message.GetDataBufferUBYTE(0) != 1) {
        TRACE_ERR("Mismatch version numbers");
        return true;
    }
    if (!message.HasBytes(0, STATUS_LENGTH)) {
        TRACE_ERR("IP Controller Holder: status record of %d bytes refused", int(message.GetLength()));
        return true;
    }
    int offset = 1;
    for (int g = 0; g < 4; ++g)
        for (int slot = 0; slot < groups[g].used; ++slot, offset += TARGET_FIELD) {
            if (slot >= used[g])
                continue;
            char field[TARGET_FIELD];
            std::memcpy(field, message.GetDataBuffer() + offset, TARGET_FIELD);
            field[TARGET_FIELD - 1] = '\0';
            QByteArray const name(field);
            UWORD const parameter = UWORD(groups[g].first + slot);
            SetParameterValue(parameter, QByteArray(name).append('\0'), true);
        }
    return true;
}

void cIPCtlrManagerHolderBase::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                               UWORD sourceMethod)
{
    if (!IsParameterMethod(sourceMethod)) {
        cUnitStandInObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    UWORD const parameter = UWORD(sourceMethod - PARAMETER_BASE);
    QByteArray value;
    if (parameter == INHIBIT_PARAMETER)
        value = QByteArray(1, char(BoolToUBYTE(mInhibited)));
    else if (parameter >= STATES_FIRST)
        value = QByteArray(2, '\0');   // not connected, no error
    else
        value = Target(parameter).append('\0');
    cTWNetMessage m(UWORD(value.size()));
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = destinationMethod;
    std::memcpy(m.GetDataBuffer(), value.constData(), size_t(value.size()));
    SyscallSendMessage(m);
}

void cIPCtlrManagerHolderBase::SetRecallFilters(sIPControllersSceneSafeRecallFilter const& filter)
{
    mControllerFilter = filter;
}

void cIPCtlrManagerHolderBase::SetRecallFilters(int box, sGPIOControllerSceneSafeRecallFilter const& filter)
{
    if (box >= 0 && box < 8)
        mGPIOFilters[box] = filter;
}
