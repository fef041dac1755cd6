#pragma once
// Names of the router's sources and patch points as the patching pages show them (the I/O
// grid popup, the zone and input strips, the channel mapper manager). Numbers are 1-based.
//
// Source labels of zone and crossover outputs use the zone strips' output names ("Full
// Range", "Low", ...). The system manager supplies them through a zone look-up bound to its
// zone list and the unit's number of mixes; without one, zone labels use numbers only.
// Everything here runs on the GUI thread, changes nothing and never fails: a kind outside the
// known ones gives a fallback text.
#include "Common/ChannelMapperDiscovery.h"
#include "QtGUIComponents/QQmlObjectListModel.h"

#include <QString>
#include <QStringList>
#include <functional>

class cSourceLabels
{
public:
    // True when the zone list has a strip at position zone; then numberOfXOvers is its
    // number of crossover ways (0 for none) and outputs its output names.
    using tZoneLookup = std::function<bool(int zone, int& numberOfXOvers, QStringList& outputs)>;

    cSourceLabels() = default;
    cSourceLabels(int numberOfMixes, tZoneLookup zoneLookup);

    // A look-up over a list model of zone strips (any strip class with numberOfXOvers() and
    // zoneOutputs()). The model must outlive the look-up; a null model has no strips.
    template <class tZoneStrip>
    static tZoneLookup ZoneLookupFor(QQmlObjectListModel<tZoneStrip> const* zones)
    {
        return [zones](int zone, int& numberOfXOvers, QStringList& outputs) {
            tZoneStrip const* strip = zones ? zones->at(zone) : nullptr;
            if (!strip)
                return false;
            numberOfXOvers = strip->numberOfXOvers();
            outputs = strip->zoneOutputs();
            return true;
        };
    }

    void SetNumberOfMixes(int numberOfMixes) { mNumberOfMixes = numberOfMixes; }
    void SetZoneLookup(tZoneLookup zoneLookup) { mZoneLookup = std::move(zoneLookup); }

    QString LabelForAudioSource(sAudioSource source) const;
    static QString LabelForPatch(cChannelMapperDiscovery::ePatchType type, int index);

private:
    // The zone strip's output names, or false when zone is not a strip of this unit.
    bool ZoneOutputs(int zone, int& numberOfXOvers, QStringList& outputs) const;

    int mNumberOfMixes = 0;
    tZoneLookup mZoneLookup;
};
