/*
 * Plays the page backend for the picker popup and keeps a log that QML tests can compare.
 * createInputPicker builds the popup's model and notes whether its entries carry one or two
 * parameters; the report slots need that to split the flat lists they get. Results go to mReports,
 * while confirm and validate questions go to mAsked and are answered with the texts the test has
 * set. A live change runs from setLiveNote through the picker's refresh to updateGridItem, which
 * rewrites the cells.
 */
#include "QmlTestPickerOwner.h"

#include "SystemManager/MixerPages/GridSelectionPicker.h"

namespace
{
// The position in this list is the channel's index and its param1. Entries 2 and 3 share a name
// because they form the stereo pair.
QStringList const NAMES = {"Lectern", "Radio", "Bar", "Bar", "Stage", "Aux", "Mic 7", "Mic 8", "Mic 9", "Mic 10",
                           "Mic 11", "Mic 12"};
constexpr int GRID_TYPE = 4;

// An entry with parameters 2 and 102 that is switched on becomes "2+" in single-parameter mode and
// "2/102+" otherwise. Without states the sign is left out.
QString Params(QList<cGridSelectionPicker::sChoice> const& choices, bool singleParam, bool withStates)
{
    QStringList parts;
    for (cGridSelectionPicker::sChoice const& c : choices) {
        QString part = singleParam ? QString::number(c.param1) : QStringLiteral("%1/%2").arg(c.param1).arg(c.param2);
        if (withStates)
            part += c.state ? "+" : "-";
        parts << part;
    }
    return parts.join(' ');
}
}   // namespace

QObject* cQmlTestPickerOwner::createInputPicker(int mode, bool confirm, bool validate)
{
    cGridSelectionPicker::sOptions options;
    options.mayNeedConfirm = confirm;
    options.hasValidation = validate;
    cGridSelectionPicker builder(GRID_TYPE, mode, "Channels routed to 1: Main", this, options);
    // Kept for ParamsPerEntry, so reports are read by the mode of the picker built last; a test
    // should finish with one picker before it makes another.
    mSingleParam = builder.Picker()->isSingleParamMode();
    // Twelve names give two passes: first = 0 makes "Inputs 1-8", and first = 8 makes "Inputs
    // 9-12", where the minimum cuts 16 down to 12.
    for (int first = 0; first < NAMES.size(); first += 8) {
        builder.AddTab(QStringLiteral("Inputs %1-%2").arg(first + 1).arg(std::min<int>(first + 8, NAMES.size())), 8,
                       100, 30);
        for (int k = first; k < std::min<int>(first + 8, NAMES.size()); ++k) {
            cGridSelectionPicker::sChannel channel;
            channel.index = k;
            channel.name = NAMES.at(k);
            channel.stereoLeft = k == 2;
            channel.stereoRight = k == 3;
            // Only the left half of the pair is marked as selected; index 3 is not.
            channel.selected = k == 2 || k == 5;
            channel.highlighted = mode == 0 && k == 5;
            channel.colour = k == 2 ? QColor(0, 99, 150) : QColor();
            channel.param1 = k;
            // The offset of 100 lets a report show which of the two parameters it holds.
            channel.param2 = 100 + k;
            builder.AddChannelCell(channel);
        }
    }
    builder.RefreshOn(this, SIGNAL(liveStateChanged()));
    return builder.Finish();
}

void cQmlTestPickerOwner::setLiveNote(QString const& note)
{
    // The note must be stored before the signal, since a refresh run directly from it reads mNote.
    mNote = note;
    emit liveStateChanged();
}

// Leaves mSingleParam alone, as it belongs to the picker and not to the log. liveStateChanged is
// not emitted, so labels already shown keep their old note until the next refresh.
void cQmlTestPickerOwner::reset()
{
    mConfirmText.clear();
    mValidationText.clear();
    mNote.clear();
    mReports.clear();
    mAsked.clear();
    mRefreshedCells = 0;
    mRefreshedOthers = 0;
    emit reportsChanged();
    emit refreshed();
}

void cQmlTestPickerOwner::Record(QString const& report)
{
    mReports << report;
    emit reportsChanged();
}

void cQmlTestPickerOwner::gridItemChosen(int gridType, int param1, int param2)
{
    Record(QStringLiteral("chosen %1: %2/%3").arg(gridType).arg(param1).arg(param2));
}

void cQmlTestPickerOwner::gridItemsChosen(int gridType, QList<int> params)
{
    QList<cGridSelectionPicker::sChoice> choices;
    // A list the reader rejects is still recorded, as "refused", so a test can tell a malformed
    // report from none at all.
    if (!cGridSelectionPicker::ReadChosen(params, ParamsPerEntry(), choices))
        return Record(QStringLiteral("refused %1").arg(gridType));
    Record(QStringLiteral("chosen %1: ").arg(gridType) + Params(choices, mSingleParam, false));
}

void cQmlTestPickerOwner::gridItemsChanged(int gridType, QList<int> params, QList<bool> states)
{
    QList<cGridSelectionPicker::sChoice> choices;
    if (!cGridSelectionPicker::ReadChanged(params, states, ParamsPerEntry(), choices))
        return Record(QStringLiteral("refused %1").arg(gridType));
    Record(QStringLiteral("changed %1: ").arg(gridType) + Params(choices, mSingleParam, true));
}

QString cQmlTestPickerOwner::shouldConfirmGridItemChosen(int gridType, int param1, int)
{
    mAsked << QStringLiteral("confirm %1: %2").arg(gridType).arg(param1);
    emit reportsChanged();
    return mConfirmText;
}

QString cQmlTestPickerOwner::shouldConfirmGridItemsChosen(int gridType, QList<int> params)
{
    // The size is that of the flat list: two entries with two parameters each are logged as 4
    // values.
    mAsked << QStringLiteral("confirm %1: %2 values").arg(gridType).arg(params.size());
    emit reportsChanged();
    return mConfirmText;
}

QString cQmlTestPickerOwner::shouldConfirmGridItemsChanged(int gridType, QList<int> params, QList<bool> states)
{
    mAsked << QStringLiteral("confirm %1: %2 values, %3 states").arg(gridType).arg(params.size()).arg(states.size());
    emit reportsChanged();
    return mConfirmText;
}

QString cQmlTestPickerOwner::validateGridItemsChosen(int gridType, QList<int> params)
{
    mAsked << QStringLiteral("validate %1: %2 values").arg(gridType).arg(params.size());
    emit reportsChanged();
    return mValidationText;
}

QString cQmlTestPickerOwner::validateGridItemsChanged(int gridType, QList<int> params, QList<bool> states)
{
    mAsked << QStringLiteral("validate %1: %2 values, %3 states").arg(gridType).arg(params.size()).arg(states.size());
    emit reportsChanged();
    return mValidationText;
}

void cQmlTestPickerOwner::updateGridItem(QObject* item, int)
{
    cGridSelectionBackendItem* cell = cGridSelectionPicker::CellOf(item);
    // The popup may pass items that are not grid cells; these are only counted, apart from the
    // cells.
    if (!cell) {
        ++mRefreshedOthers;
        emit refreshed();
        return;
    }
    ++mRefreshedCells;
    // A hidden cell counts as refreshed but keeps its text.
    if (cell->visible()) {
        int const k = cell->param1();
        // The label is built afresh from the name each time, so notes do not pile up over several
        // refreshes. value() gives an empty name for an index outside the list.
        QString label = cGridSelectionPicker::ChannelLabel(k, NAMES.value(k), k == 2);
        if (!mNote.isEmpty())
            label += QStringLiteral(" (%1)").arg(mNote);
        cell->setText(label);
        cell->setHoveredInfo(mNote);
    }
    emit refreshed();
}
