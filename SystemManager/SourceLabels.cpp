/*
 * Turns a source or patch point, given as a kind and a zero-based number, into the text shown for
 * it. For zone and crossover outputs LabelForAudioSource goes through ZoneOutputs, which asks the
 * bound look-up for the strip's output names; when that gives nothing usable, a numbered text
 * takes their place. LabelForPatch needs no object state.
 */
#include "SystemManager/SourceLabels.h"

cSourceLabels::cSourceLabels(int numberOfMixes, tZoneLookup zoneLookup)
    : mNumberOfMixes(numberOfMixes), mZoneLookup(std::move(zoneLookup))
{
}

bool cSourceLabels::ZoneOutputs(int zone, int& numberOfXOvers, QStringList& outputs) const
{
    // Both results are reset first, so they are zero and empty when the range check or an unset
    // look-up ends the call.
    numberOfXOvers = 0;
    outputs.clear();
    if (zone < 0 || zone >= mNumberOfMixes || !mZoneLookup)
        return false;
    return mZoneLookup(zone, numberOfXOvers, outputs);
}

QString cSourceLabels::LabelForAudioSource(sAudioSource source) const
{
    int const channel = source.mSourceNumber;
    int const n = channel + 1;
    switch (source.mSourceType) {
    case AUDIO_SOURCE_LOCAL_INPUT: return QStringLiteral("Local Input %1").arg(n);
    case AUDIO_SOURCE_NONE: return QStringLiteral("No Source");
    case AUDIO_SOURCE_MIXER_OUTPUT: return QStringLiteral("Mixer Output %1").arg(n);
    case AUDIO_SOURCE_INPUT_DIRECT_OUTPUT: return QStringLiteral("I/P Direct Out %1").arg(n);
    case AUDIO_SOURCE_PLAYBACK: return QStringLiteral("Playback %1").arg(n);
    case AUDIO_SOURCE_SIGNAL_GENERATOR: return QStringLiteral("SigGen %1").arg(n);
    case AUDIO_SOURCE_AEC_OUTPUT: return QStringLiteral("AEC %1").arg(n);
    case AUDIO_SOURCE_IO_PORT_INPUT: return QStringLiteral("I/O Port Input %1").arg(n);
    case AUDIO_SOURCE_MIROBUS_INPUT: return QStringLiteral("Mirobus Input %1").arg(n);
    case AUDIO_SOURCE_ZONE_OUTPUT: {
        int ways = 0;
        QStringList outputs;
        // The output name appears only for a strip with crossover ways: channel 2 gives "Zone 3"
        // with none, and "Zone 3, Full Range" with two.
        if (ZoneOutputs(channel, ways, outputs) && ways > 0 && !outputs.isEmpty())
            return QStringLiteral("Zone %1, %2").arg(n).arg(outputs.first());
        return QStringLiteral("Zone %1").arg(n);
    }
    case AUDIO_SOURCE_ZONE_XOVER_OUTPUT: {
        // The number packs two values, the zone above the low eight bits and the crossover way in
        // them: 0x0201 is zone 2, way 1.
        int const zone = channel >> 8;
        int const way = channel & 0xFF;
        QString wayText = QStringLiteral("X%1").arg(way + 1);
        int ways = 0;
        QStringList outputs;
        // Entry 0 of the names is the full range, so way 1 takes entry 2: a two-way strip gives
        // "Zone 3, High". Without a strip, or with too short a list, the text is "Zone 3, X2".
        if (ZoneOutputs(zone, ways, outputs) && way + 1 < outputs.size())
            wayText = outputs.at(way + 1);
        return QStringLiteral("Zone %1, %2").arg(zone + 1).arg(wayText);
    }
    case AUDIO_SOURCE_MONITOR_OUTPUT:
        // Even numbers are left and odd ones right; the number itself is not shown.
        return (channel & 1) ? QStringLiteral("Monitor Out R") : QStringLiteral("Monitor Out L");
    case AUDIO_SOURCE_INPUT_INSERT_SEND_A: return QStringLiteral("Input %1 Insert A Send").arg(n);
    case AUDIO_SOURCE_INPUT_INSERT_SEND_B: return QStringLiteral("Input %1 Insert B Send").arg(n);
    case AUDIO_SOURCE_ZONE_INSERT_SEND: return QStringLiteral("Zone %1 Insert Send").arg(n);
    }
    // Reached only by a value that matches no case above; its raw number is shown.
    return QStringLiteral("Source Type %1").arg(static_cast<int>(source.mSourceType));
}

QString cSourceLabels::LabelForPatch(cChannelMapperDiscovery::ePatchType type, int index)
{
    // Widened before the addition, so that the largest int, 2147483647, becomes 2147483648 instead
    // of overflowing.
    qlonglong const n = static_cast<qlonglong>(index) + 1;
    switch (type) {
    case cChannelMapperBase::INPUT_CHANNEL_PATCH: return QStringLiteral("I/P %1").arg(n);
    case cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH: return QStringLiteral("I/P %1 InsA Ret").arg(n);
    case cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH: return QStringLiteral("I/P %1 InsB Ret").arg(n);
    case cChannelMapperBase::ZONE_INSERT_RETURN_PATCH: return QStringLiteral("Zone %1 Ins Ret").arg(n);
    case cChannelMapperBase::LOCAL_OUTPUT_PATCH: return QStringLiteral("Local Output %1").arg(n);
    case cChannelMapperBase::IMX6_INPUT_PATCH: return QStringLiteral("iMX6 I/P %1").arg(n);
    case cChannelMapperBase::MIROBUS_OUTPUT_PATCH: return QStringLiteral("Mirobus Output %1").arg(n);
    case cChannelMapperBase::IO_PORT_OUTPUT_PATCH: return QStringLiteral("I/O Port Output %1").arg(n);
    case cChannelMapperBase::AEC_CHANNEL_PATCH: return QStringLiteral("AEC %1").arg(n);
    // Names no patch point, so it leaves the switch for the fallback text.
    case cChannelMapperBase::NUMBER_OF_PATCH_TYPES: break;
    }
    return QStringLiteral("Unknown Patch Type");
}
