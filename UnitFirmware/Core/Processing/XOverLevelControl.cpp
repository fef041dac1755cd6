#include "UnitFirmware/Core/Processing/XOverLevelControl.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <QByteArray>

cXOverLevelControl::cXOverLevelControl(char const* name, cNonVolatileStorageManager& storage,
                                       cMixerConfigurationBase& configuration, UBYTE zone)
    : cStandInNetObject(name, 8),
      mConfiguration(configuration.GetMaxInputs(), configuration.GetMaxMixes()),
      mZone(zone)
{
    mConfiguration = configuration;
    BindParameters({{0, 0, 0, STANDIN_WORD, 0x8000, 4, 2}, {4, 1, 0, STANDIN_BYTE, 0, 4, 1}});
    AllocateGroup(storage, 4908, {8, 4}, 49680, name);
    EnableStatusRecord(2);
    SetRecallFilter(true);
    CreateAssignments(false);
}

cXOverLevelControl::~cXOverLevelControl() = default;

bool cXOverLevelControl::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(2);
    for (UWORD w = 0; w < 4; ++w) {
        record.Word(GetParameterWord(w));
        record.Byte(GetParameterByte(static_cast<UWORD>(4 + w)));
    }
    return true;
}

void cXOverLevelControl::TakeStatus(cTWNetMessage const& message)
{
    UBYTE const version = message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0;
    int const length = version == 1 ? 9 : 13;
    if (version != 1 && version != 2) {
        TRACE_ERR("Mismatched version numbers");
        return;
    }
    if (!message.HasBytes(0, length)) {
        TRACE_ERR("%s: status message too short, Length = %d", GetName(), message.GetLength());
        return;
    }
    for (UWORD w = 0; w < 4; ++w) {
        int const at = version == 1 ? 1 + 2 * w : 1 + 3 * w;
        UWORD const level = message.GetDataBufferUWORD(at);
        UBYTE const polarity = version == 1 ? 0 : (message.GetDataBufferUBYTE(at + 2) != 0 ? 1 : 0);
        if (level != GetParameterWord(w))
            SetParameterWord(w, level, true);
        if (polarity != GetParameterByte(static_cast<UWORD>(4 + w)))
            SetParameterWord(static_cast<UWORD>(4 + w), polarity, true);
    }
}

void cXOverLevelControl::CreateAssignments(bool remove)
{
    if (mZone >= mConfiguration.GetNumberOfZones())
        return;
    bool const stereo = mConfiguration.IsZoneStereoPair(mZone / 2);
    if (stereo && (mZone % 2) == 1)
        return;
    UBYTE const ways = mConfiguration.GetXOverWays(mZone);
    for (UBYTE w = 0; w < ways && w < 4; ++w) {
        UBYTE const m = mConfiguration.GetMixNumberForXOver(mZone, w);
        if (m >= mConfiguration.GetMaxMixes())
            continue;
        cAudioDriver::QueueLink(GetName(), static_cast<UWORD>(PARAMETER_BASE + w), "Mixer",
                                static_cast<UWORD>(28928 + m), true, remove, false);
        cAudioDriver::QueueLink(GetName(), static_cast<UWORD>(PARAMETER_BASE + 4 + w), "Mixer",
                                static_cast<UWORD>(28992 + m), true, remove, false);
        if (stereo) {
            cAudioDriver::QueueLink(GetName(), static_cast<UWORD>(PARAMETER_BASE + w), "Mixer",
                                    static_cast<UWORD>(28928 + m + ways), true, remove, false);
            cAudioDriver::QueueLink(GetName(), static_cast<UWORD>(PARAMETER_BASE + 4 + w), "Mixer",
                                    static_cast<UWORD>(28992 + m + ways), true, remove, false);
        }
    }
}
