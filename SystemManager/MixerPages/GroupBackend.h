#pragma once
// One control group of the connected unit: a fader and a mute that act on every input, zone
// and crosspoint assigned to it, its name and colour, the pickers that choose its member inputs
// and zones, and the membership tests the strips' group summaries ask. Crosspoint membership
// is held by the assigns hub.
//
// Built by the system manager (32 of them) as its QObject children and never owned by QML.
// The group has no network object or hub of its own: every driver is borrowed from a system
// hub, so it has nothing to retire.
#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/QObjectCppOwned.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>

class cParamHubBoolDriver;
class cParamHubCCDriver;
class cParamHubStringDriver;
class cParamHubUBYTEDriver;
class cSystemManager;

class cGroupBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(bool isGroup READ isGroup CONSTANT)
    Q_PROPERTY(bool isInputChannel READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneChannel READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneInputCross READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneZoneCross READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneExpanderCross READ isFalse CONSTANT)
    Q_PROPERTY(int groupNumber READ groupNumber CONSTANT)
    Q_PROPERTY(int channelNumber READ groupNumber CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* muteSwitchDriver READ muteSwitchDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* faderDriver READ faderDriver CONSTANT)
    Q_PROPERTY(QColor colour READ colour NOTIFY colourChanged)
    Q_PROPERTY(int colourIndex READ colourIndex WRITE setColourIndex NOTIFY colourChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString numberedName READ numberedName NOTIFY nameChanged)
public:
    static constexpr int GROUPS = 32;
    static constexpr unsigned FADER_BASE = 0x7280;
    static constexpr unsigned MUTE_BASE = 0x72C0;
    static constexpr unsigned INPUT_MEMBER_BASE = 0x72E0;   // 32 x input + group
    static constexpr unsigned ZONE_MEMBER_BASE = 0x7AE0;    // 32 x zone + group
    static constexpr unsigned NAME_BASE = 0x1000;
    static constexpr unsigned COLOUR_BASE = 0x1020;

    // How a member's summary of its groups reads: the heading, what goes before each entry
    // (and whether before the first), how many groups are named, and the note on the rest.
    struct sSummaryStyle {
        QString heading;
        QString separator;
        bool separatorBeforeFirst = true;
        int shownAtMost = 5;
        QString othersFormat;   // %1: how many were not named
    };
    // The summary over the system's groups that count (muted ones first), or an empty text
    // when none counts.
    static QString GroupSummary(cSystemManager& systemManager, std::function<bool(cGroupBackend const&)> const& counts,
                                sSummaryStyle const& style);
    // The summaries of the input and zone strips.
    static sSummaryStyle StripSummaryStyle();
    // ": -Inf dB" for 0, else the gain word in dB with one decimal (a plus above 0 dB).
    static QString FaderText(int word);

    cGroupBackend(cSystemManager& systemManager, int group);

    bool isGroup() const { return true; }
    bool isFalse() const { return false; }
    int groupNumber() const { return mGroup; }
    cParamHubBoolDriver* muteSwitchDriver() const { return mMuteDriver; }
    cParamHubCCDriver* faderDriver() const { return mFaderDriver; }
    QColor colour() const;
    int colourIndex() const;
    // An index outside the channel colours is logged and ignored.
    void setColourIndex(int index);
    QString name() const;
    void setName(QString const& name);
    QString numberedName() const;
    // The mute switch is on.
    bool IsMuted() const;

    // Membership tests of the strips; an index outside the unit answers false (logged).
    bool InputIsMember(int input) const;
    bool ZoneIsMember(int zone) const;
    bool ZoneInputCrossIsMember(int zone, int input) const;

    Q_INVOKABLE cGridSelectionTabsBackend* createInputAssignGrid();
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneAssignGrid();
    // OK in a member picker: params are the chosen cells' param1 (input or zone indices).
    Q_INVOKABLE void gridItemsChosen(int gridType, QList<int> params);

signals:
    void colourChanged();
    void nameChanged();

public slots:
    void colourChangedSlot();
    void nameChangedSlot();
    void muteOrFaderChangedSlot();

private:
    // The inputs (zone false) or mixes (zone true) whose member flags exist.
    int MemberCount(bool zone) const;
    // The member flag of an input (zone false) or a mix (zone true); null outside the unit.
    cParamHubBoolDriver* MemberDriver(bool zone, int channel) const;
    cGridSelectionTabsBackend* CreateAssignGrid(bool zones);

    cSystemManager& mSystemManager;
    int const mGroup;
    cParamHubBoolDriver* mMuteDriver = nullptr;
    cParamHubCCDriver* mFaderDriver = nullptr;
    cParamHubUBYTEDriver* mColourDriver = nullptr;
    cParamHubStringDriver* mNameDriver = nullptr;
};
