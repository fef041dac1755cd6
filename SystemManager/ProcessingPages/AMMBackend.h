#pragma once
// One automatic mic mixer (index 0-7): its active and best-mic switches, which inputs it
// holds, and the picker that sets them. The flags change with the manager's reading of the
// unit's slot table and with the picker; the unit's answer is what stays.
#include "SystemManager/ParamHub.h"
#include "SystemManager/QObjectCppOwned.h"

#include <QList>
#include <QString>

class cAMMManagerBackend;
class cGridSelectionTabsBackend;
class cSystemManager;

class cAMMBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(cParamHubBoolDriver* bypassDriver READ bypassDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* bestMicDriver READ bestMicDriver CONSTANT)
    Q_PROPERTY(QList<QObject*> inputBackends READ inputBackends NOTIFY inputBackendsChanged)
public:
    cAMMBackend(cSystemManager& systemManager, cAMMManagerBackend& manager, int index);
    ~cAMMBackend() override;

    int Index() const { return mIndex; }
    cParamHubBoolDriver* bypassDriver() const { return mBypassDriver; }
    cParamHubBoolDriver* bestMicDriver() const { return mBestMicDriver; }
    QList<QObject*> inputBackends() const { return mInputBackends; }
    QList<bool> const& Flags() const { return mFlags; }
    bool HoldsInput(int input) const { return input >= 0 && input < mFlags.size() && mFlags.at(input); }
    int NumberOfAssignedInputs() const;

    // "Set Assigned Inputs" (owned by QML once returned).
    Q_INVOKABLE cGridSelectionTabsBackend* createAssignedInputsGridSelection();
    // Empty when the choice fits the mixer's slots, else the refusal shown in the picker.
    Q_INVOKABLE QString validateGridItemsChosen(int gridType, QList<int> Params);
    Q_INVOKABLE void gridItemsChosen(int gridType, QList<int> params);

    void SetInputAssignsFromManager(QList<bool> const& flags);
    void SetInputBackends();

public slots:
    void bypassedChangedSlot();

signals:
    void inputBackendsChanged();

private:
    cSystemManager& mSystemManager;
    cAMMManagerBackend& mManager;
    int const mIndex;
    cParamHubBoolDriver* mBypassDriver = nullptr;
    cParamHubBoolDriver* mBestMicDriver = nullptr;
    QList<bool> mFlags;
    QList<QObject*> mInputBackends;
};
