#pragma once
// The system manager's operations over the connected unit's crosspoint backends and its
// monitoring object: a control-group assignment change forwarded to the one input-to-zone
// crosspoint concerned, the "confirm additional drivers" pass over every crosspoint of a kind
// (gain and mute drivers exist only for assigned crosspoints), and a page's request to
// monitor a zone, an input or a crossover way at a tap point turned into the channel numbers
// the monitoring object sends to the unit.
//
// cSystemManager owns one of these and forwards its QML methods (monitorZonePoint,
// monitorInputPoint, monitorXOverPoint, monitorClear, monitorPointInfo) and the assigns
// hub's and assign grid's calls to it. The strips, crosspoints, monitoring object and mixer
// configuration are handed in through the Set... calls when the unit's backends are built,
// as views over the system manager's own lists (the lists must outlive the views), and
// cleared with Clear() at teardown. GUI thread only.
#include "Common/MonitorSourcePoint.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class cSystemManagerMixerConfigurationDiscovery;

namespace nMonitor {
// Channel types handed to the monitoring object.
enum eMonitorChannelType : int { MONITOR_CHANNEL_INPUT = 0, MONITOR_CHANNEL_ZONE = 1 };
}   // namespace nMonitor

// What these operations use of the monitoring object ("SM Monitoring").
class cMonitoringPoint
{
public:
    virtual ~cMonitoringPoint() = default;
    virtual void ClearMonitoringPoint() = 0;
    virtual void SetMonitoringPoint(int point, int channelType, int firstChannel, int secondChannel) = 0;
    virtual QString monitoringPointInfo() const = 0;
};

// The same over any monitoring object class with those three members (not owned).
template <class tMonitoring>
class cMonitoringPointFor : public cMonitoringPoint
{
public:
    explicit cMonitoringPointFor(tMonitoring* monitoring) : mMonitoring(monitoring) {}
    void ClearMonitoringPoint() override { mMonitoring->ClearMonitoringPoint(); }
    void SetMonitoringPoint(int point, int channelType, int firstChannel, int secondChannel) override
    {
        mMonitoring->SetMonitoringPoint(point, channelType, firstChannel, secondChannel);
    }
    QString monitoringPointInfo() const override { return mMonitoring->monitoringPointInfo(); }

private:
    tMonitoring* mMonitoring;
};

class cCrosspointDrivers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString monitorPointInfo READ monitorPointInfo NOTIFY monitorPointInfoChanged)
public:
    // One strip as these operations see it.
    struct sStrip {
        int channelNumber = 0;
        bool isStereoLHS = false;
        int numberOfXOvers = 0;
    };
    // True when the list has a strip at position (then filled in).
    using tStripLookup = std::function<bool(int position, sStrip& strip)>;
    // One list of crosspoint backends: its length, and a call on the backend at a position.
    struct sCrosspointList {
        std::function<int()> count;
        std::function<void(int position)> groupAssignmentsChanged;
        std::function<void(int position)> confirmAdditionalDrivers;
    };

    // Views over the system manager's lists (any container with size() and operator[] of
    // strip or crosspoint pointers; it must outlive the view). A null list is empty.
    template <class tList>
    static tStripLookup InputStripsFor(tList const* list)
    {
        return [list](int position, sStrip& strip) {
            if (!list || position < 0 || position >= int(list->size()) || !(*list)[position])
                return false;
            strip.channelNumber = (*list)[position]->channelNumber();
            strip.isStereoLHS = (*list)[position]->isStereoLHS();
            strip.numberOfXOvers = 0;
            return true;
        };
    }
    template <class tList>
    static tStripLookup ZoneStripsFor(tList const* list)
    {
        return [list](int position, sStrip& strip) {
            if (!list || position < 0 || position >= int(list->size()) || !(*list)[position])
                return false;
            strip.channelNumber = (*list)[position]->channelNumber();
            strip.isStereoLHS = (*list)[position]->isStereoLHS();
            strip.numberOfXOvers = (*list)[position]->numberOfXOvers();
            return true;
        };
    }
    // Zone-zone and expander crosspoints have no group summary: pass withGroups false.
    template <class tList>
    static sCrosspointList CrosspointsFor(tList const* list, bool withGroups)
    {
        sCrosspointList out;
        out.count = [list]() { return list ? int(list->size()) : 0; };
        if (withGroups)
            out.groupAssignmentsChanged = [list](int i) {
                if ((*list)[i])
                    (*list)[i]->GroupAssignmentsChanged();
            };
        out.confirmAdditionalDrivers = [list](int i) {
            if ((*list)[i])
                (*list)[i]->ConfirmAdditionalDrivers();
        };
        return out;
    }

    explicit cCrosspointDrivers(QObject* parent = nullptr);
    ~cCrosspointDrivers() override;

    // ---- the connected unit's backends
    void SetUnitCounts(int numberOfInputs, int numberOfMixes);
    void SetStrips(tStripLookup inputs, tStripLookup zones);
    void SetZoneInputCrosspoints(sCrosspointList list) { mZoneInput = std::move(list); }
    void SetZoneZoneCrosspoints(sCrosspointList list) { mZoneZone = std::move(list); }
    void SetZoneExpanderCrosspoints(sCrosspointList list) { mZoneExpander = std::move(list); }
    // The mix that carries a crossover way: the number of mixes for none.
    using tMixForXOver = std::function<int(int zone, int way)>;
    void SetMixForXOver(tMixForXOver mixForXOver) { mMixForXOver = std::move(mixForXOver); }
    // The same from the mixer configuration hub (not owned; it must outlive this use).
    void SetMixerConfiguration(cSystemManagerMixerConfigurationDiscovery const* hub);
    // Takes the monitoring object's view (null: none). Connect the monitoring object's change
    // signal to monitorPointInfoChanged; this emits it once for the new object.
    void SetMonitoring(std::unique_ptr<cMonitoringPoint> monitoring);
    // Forgets every list, the configuration and the monitoring object (teardown).
    void Clear();

    // ---- crosspoints
    void CrosspointGroupAssignmentsChanged(int input, int zone);
    void ConfirmAllZoneInputCrosspointAdditionalDrivers() { ConfirmAll(mZoneInput); }
    void ConfirmAllZoneZoneCrosspointAdditionalDrivers() { ConfirmAll(mZoneZone); }
    void ConfirmAllZoneExpanderCrosspointAdditionalDrivers() { ConfirmAll(mZoneExpander); }

    // The mix that carries way of zone; the number of mixes when the zone has no such way,
    // for an answer outside the mixes, or without a configuration.
    int GetMixNumberForXOver(int zone, int way) const;

    // ---- monitor points (each does nothing without a monitoring object)
    Q_INVOKABLE void monitorZonePoint(int WhichZone, int WhichPoint);
    Q_INVOKABLE void monitorInputPoint(int WhichInput, int WhichPoint);
    Q_INVOKABLE void monitorXOverPoint(int WhichZone, int WhichWay, int WhichPoint);
    Q_INVOKABLE void monitorClear();
    // Empty without a monitoring object.
    QString monitorPointInfo() const;

signals:
    void monitorPointInfoChanged();

private:
    static void ConfirmAll(sCrosspointList const& list);
    // Points outside the known tap points are logged and refused.
    static bool IsValidPoint(int point);
    void MonitorStrip(tStripLookup const& strips, int position, int point, int channelType);

    int mNumberOfInputs = 0;
    int mNumberOfMixes = 0;
    tStripLookup mInputs;
    tStripLookup mZones;
    sCrosspointList mZoneInput;
    sCrosspointList mZoneZone;
    sCrosspointList mZoneExpander;
    tMixForXOver mMixForXOver;
    std::unique_ptr<cMonitoringPoint> mMonitoring;
};
