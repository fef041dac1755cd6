// The source picker of an input strip and what a choice in it does: the picker offers the
// unit's mic pres, playback channels, Mirobus and I/O port inputs and signal generators (a
// stereo left picks pairs), and a choice patches the channel through the channel mapper
// manager. The strip then shows what the manager holds, so that a source the manager refuses
// is never shown as applied; the unit's own answer arrives later through SetSourceFromNW.
#include "SystemManager/MixerPages/InputChannelBackend.h"

#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/SourceLabels.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

namespace
{
constexpr int PLAYBACK_SOURCES = 2;
constexpr int PORT_SOURCES = 128;   // Mirobus and I/O port inputs
constexpr int SIGNAL_GENERATOR_SOURCES = 8;
constexpr int HIGHEST_PICKER_GRID = 4;   // source, insert A and B sends, insert A and B returns

sAudioSource MakeSource(int type, int number)
{
    return sAudioSource(static_cast<eAudioSourceType>(type), static_cast<UWORD>(number));
}

// The right half of a pair takes the next channel of a numbered source; no source and the
// signal generators feed both halves alike.
bool PairsByNumber(int type)
{
    return type == AUDIO_SOURCE_LOCAL_INPUT || type == AUDIO_SOURCE_PLAYBACK || type == AUDIO_SOURCE_IO_PORT_INPUT ||
           type == AUDIO_SOURCE_MIROBUS_INPUT;
}
} // namespace

int cInputChannelBackend::SourcePickerInitialTab() const
{
    int const playback = mSystemManager.connectedUnitHasPlayback() ? 1 : 0;
    int const mirobus = mSystemManager.connectedUnitSupportsMirobus() ? 1 : 0;
    switch (mSource.mSourceType) {
    case AUDIO_SOURCE_PLAYBACK: return playback;
    case AUDIO_SOURCE_MIROBUS_INPUT: return playback + mirobus;
    case AUDIO_SOURCE_IO_PORT_INPUT: return playback + mirobus + 1;
    case AUDIO_SOURCE_SIGNAL_GENERATOR: return playback + mirobus + 2;
    default: return 0;
    }
}

cGridSelectionTabsBackend* cInputChannelBackend::createSourceSelectGrid()
{
    bool const pair = mStereoLHS;
    int const input = mChannel + 1;
    QString const title = pair ? QStringLiteral("Select Sources for Input %1/%2").arg(input).arg(input + 1)
                               : QStringLiteral("Select Source for Input %1").arg(input);

    cGridSelectionPicker::sOptions options;
    options.initialTab = SourcePickerInitialTab();
    options.topLevelChoice = SourceString(sAudioSource(), false);
    options.topLevelChoiceActive = mSource.mSourceType == AUDIO_SOURCE_NONE;
    options.topLevelChoiceParam1 = AUDIO_SOURCE_NONE;
    options.topLevelChoiceParam2 = 0;
    cGridSelectionPicker picker(SOURCE_GRID, cGridSelectionTabsBackend::SINGLE_SELECTION, title, this, options);

    struct sTab {
        char const* title;
        int type;
        int count;
        int pairColumns, pairWidth, pairHeight;
        int columns, width, height;
    };
    int const micPres = mSystemManager.unitNumberOfMicPres();
    QList<sTab> tabs;
    tabs.push_back({"Local Inputs", AUDIO_SOURCE_LOCAL_INPUT, micPres, micPres / 4, 100, 30, micPres / 2, 50, 30});
    if (mSystemManager.connectedUnitHasPlayback())
        tabs.push_back({"Playback", AUDIO_SOURCE_PLAYBACK, PLAYBACK_SOURCES, 2, 100, 30, 4, 50, 30});
    if (mSystemManager.connectedUnitSupportsMirobus())
        tabs.push_back({"Mirobus Inputs", AUDIO_SOURCE_MIROBUS_INPUT, PORT_SOURCES, 8, 74, 25, 16, 37, 25});
    tabs.push_back({"I/O Port Inputs", AUDIO_SOURCE_IO_PORT_INPUT, PORT_SOURCES, 8, 74, 25, 16, 37, 25});
    tabs.push_back({"SigGen", AUDIO_SOURCE_SIGNAL_GENERATOR, SIGNAL_GENERATOR_SOURCES, 4, 90, 30, 4, 90, 30});

    for (sTab const& tab : qAsConst(tabs)) {
        picker.AddTab(QString::fromLatin1(tab.title), pair ? tab.pairColumns : tab.columns,
                      pair ? tab.pairWidth : tab.width, pair ? tab.pairHeight : tab.height, QString(), true);
        bool const generator = tab.type == AUDIO_SOURCE_SIGNAL_GENERATOR;
        bool const port = tab.type == AUDIO_SOURCE_IO_PORT_INPUT || tab.type == AUDIO_SOURCE_MIROBUS_INPUT;
        for (int n = 0; n < tab.count; ++n) {
            QString text;
            if (generator)
                text = QStringLiteral("Sig Gen %1").arg(n + 1);
            else if (!pair)
                text = QString::number(n + 1);
            else if (n % 2 == 0)
                text = QStringLiteral("%1/%2").arg(n + 1).arg(n + 2);
            else
                continue;
            bool const current = mSource.mSourceType == tab.type && mSource.mSourceNumber == n;
            cGridSelectionBackendItem* cell = picker.AddCell(text, false, true, current, tab.type, n);
            if (port)
                updateGridItem(cell, SOURCE_GRID);
        }
    }
    if (cChannelStatusBackend* status = mSystemManager.ChannelStatusBackend())
        picker.RefreshOn(status, SIGNAL(combinedStatusChanged()));
    return picker.Finish();
}

void cInputChannelBackend::gridItemChosen(int gridType, int param1, int param2)
{
    if (gridType < SOURCE_GRID || gridType > HIGHEST_PICKER_GRID) {
        TRACE_ERR("Input %d: choice of unknown picker %d ignored", mChannel + 1, gridType);
        return;
    }
    if (gridType == SOURCE_GRID) {
        ChooseSource(param1, param2);
        return;
    }
    TRACE_ERR("Input %d: the insert pickers (%d) are not handled by this strip", mChannel + 1, gridType);
}

void cInputChannelBackend::ChooseSource(int type, int number)
{
    if (type < AUDIO_SOURCE_LOCAL_INPUT || type > AUDIO_SOURCE_ZONE_INSERT_SEND || number < 0 || number > 0xFFFF) {
        TRACE_ERR("Input %d: source type %d, number %d from the picker ignored", mChannel + 1, type, number);
        return;
    }
    if (!SetSource(MakeSource(type, number)))
        return;
    cInputChannelBackend* partner = stereoRHSBackend();
    cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager();
    if (!partner || !mapper)
        return;
    // The manager pairs the right half itself when the unit's configuration has the pair; it
    // is asked again only when its table does not hold the partner's source yet. A left half
    // on the last channel of its type has no next one: the partner then keeps its source
    // (the manager refuses it and logs why).
    int const partnerNumber = PairsByNumber(type) ? number + 1 : number;
    auto const patch = cChannelMapperBase::INPUT_CHANNEL_PATCH;
    UWORD const partnerIndex = static_cast<UWORD>(partner->channelNumber());
    if (partnerNumber > 0xFFFF) {
        TRACE_ERR("Input %d keeps its source: type %d has no channel %d", partnerIndex + 1, type, partnerNumber);
        return;
    }
    sAudioSource const partnerSource = MakeSource(type, partnerNumber);
    if (mapper->GetSourceForPatch(patch, partnerIndex) != partnerSource) {
        if (!partner->SetSource(partnerSource))
            TRACE_ERR("Input %d keeps its source: type %d has no channel %d", partnerIndex + 1, type, partnerNumber);
        return;
    }
    partner->SetSourceShared(partnerSource);
}

void cInputChannelBackend::updateGridItem(QObject* gridItem, int gridType)
{
    cGridSelectionBackendItem* cell = cGridSelectionPicker::CellOf(gridItem);
    if (!cell)
        return;
    // The source pickers (this one and the insert returns) dim what the hardware lacks.
    if (gridType != SOURCE_GRID && gridType != 3 && gridType != 4)
        return;
    int const type = cell->param1();
    if (type != AUDIO_SOURCE_IO_PORT_INPUT && type != AUDIO_SOURCE_MIROBUS_INPUT)
        return;
    int const number = cell->param2();
    if (number < 0 || number >= PORT_SOURCES)
        return;
    cChannelStatusBackend const* status = mSystemManager.ChannelStatusBackend();
    sAudioSource const source = MakeSource(type, number);
    if (!status || status->AudioSourcePresent(source)) {
        cell->setDimmedText(false);
        cell->setHoveredInfo(QString());
        return;
    }
    cell->setDimmedText(true);
    cell->setHoveredInfo(cSourceLabels().LabelForAudioSource(source) + QStringLiteral(": Unavailable"));
}

QString cInputChannelBackend::shouldConfirmGridItemChosen(int gridType, int param1, int param2)
{
    Q_UNUSED(param2)
    if (gridType < SOURCE_GRID || gridType > HIGHEST_PICKER_GRID) {
        TRACE_ERR("Input %d: confirmation asked of unknown picker %d", mChannel + 1, gridType);
        return QString();
    }
    // No source choice needs confirming; the top-level choice of any picker neither.
    Q_UNUSED(param1)
    return QString();
}
