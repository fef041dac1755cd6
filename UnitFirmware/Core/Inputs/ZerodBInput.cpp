#include "UnitFirmware/Core/Inputs/ZerodBInput.h"

#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QByteArray>

cZerodBInput::cZerodBInput(char const* name) : cStandInNetObject(name, NUMBER_OF_PARAMETERS)
{
    SetParameterKind(1, STANDIN_BYTE);
    SetParameterKind(2, STANDIN_BYTE);
    SetParameterWord(0, 37888, false);
    SetParameterWord(1, 0, false);
    SetParameterWord(2, 1, false);
    SetParameterWord(3, 0x8000, false);
    SetParameterWord(4, 0, false);
}

cZerodBInput::~cZerodBInput() = default;

void cZerodBInput::EntrypointMessage(cTWNetMessage& message)
{
    if (!IsParameterMethod(message.mMethod)) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    UWORD const parameter = static_cast<UWORD>(message.mMethod - PARAMETER_BASE);
    QByteArray const fixed = GetParameterPayload(parameter);
    QByteArray received;
    for (int i = 0; i < message.GetLength() && i < fixed.size(); ++i)
        received.append(static_cast<char>(message.GetDataBufferUBYTE(i)));
    if (received == fixed)
        return;
    // Every subscriber, the sender included, gets the fixed value back.
    InformParameter(parameter);
}
