#pragma once
// Where a zone's outputs go: the zone's main output and, with a crossover, one output per
// way, each an audio source that the unit's patch bay sends to output sockets (local outputs,
// the Mirobus port's outputs, the outputs of the option card in I/O port B; also the serial
// and echo-canceller inputs). Everything reads the channel mapper manager's copy of the
// patch tables and patches through it.
//
// This holds the socket rules that the zone's pickers and lists share: whether a socket is
// there now, whether another source feeds it (a zone output that no longer exists does not
// count), the picker that routes one output to any number of sockets with a warning before
// it takes sockets from others, its cells' refresh, and the page's and strip's socket texts.
// GUI thread only.
#include "Common/ChannelMapperDiscovery.h"
#include "QtGUIComponents/GridSelectionBackend.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class cSystemManager;

class cZoneOutputRouting
{
public:
    using ePatchType = cChannelMapperDiscovery::ePatchType;
    // Output w's picker reports under FIRST_GRID_TYPE + w.
    static constexpr int FIRST_GRID_TYPE = 4;
    static constexpr int MAX_OUTPUTS = 5;

    struct sSocketStatus {
        bool available = true;            // the socket is there now
        bool assignedElsewhere = false;   // another (existing) source feeds it
        QString assignedText;             // "<socket> currently assigned to <source>", when elsewhere
    };

    cZoneOutputRouting(cSystemManager& systemManager, int zone) : mSystemManager(systemManager), mZone(zone) {}

    // "Output", or "Full Range" and the ways' names.
    static QStringList OutputNames(int numberOfXOvers);
    // The source of output w (0 the main output, w > 0 way w - 1).
    sAudioSource OutputSource(int output) const;
    // The zone's outputs now: numberOfXOvers + 1 (1 without a crossover).
    int NumberOfOutputs() const;
    bool IsOutput(int output) const { return output >= 0 && output < NumberOfOutputs(); }

    sSocketStatus Status(sAudioSource source, ePatchType patchType, int index) const;
    // True when the socket is fed by the source now.
    bool Carries(ePatchType patchType, int index, sAudioSource source) const;

    cGridSelectionTabsBackend* CreatePicker(int output, QObject* resultObject) const;
    // Refreshes a cell of output w's picker (text, dimming, hover text; never its selection).
    void UpdateCell(cGridSelectionBackendItem& cell, int output) const;
    // The warning before switching sockets on that are missing or fed by another source;
    // empty when none is. Sockets switched off are not examined.
    QString ConfirmText(int output, QList<int> const& params, QList<bool> const& states) const;
    // Patches each reported socket: on takes it for the output; off empties it, but only
    // while it still carries this output (another source patched there since is kept).
    void Apply(int output, QList<int> const& params, QList<bool> const& states) const;

    // Per output: the page's socket text (forStrip false: one entry per output) or the
    // strip's short form (no entry for an output without a socket).
    QStringList Targets(bool forStrip) const;
    // Per output: the polarity driver of its only socket with a polarity, else null.
    QList<QObject*> PolarityDrivers() const;

private:
    // The picker's socket kinds: only these can be patched from the output picker.
    static bool IsPickerPatchType(int patchType);
    QString Title(int output) const;

    cSystemManager& mSystemManager;
    int const mZone;
};
