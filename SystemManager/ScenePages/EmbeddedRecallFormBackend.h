#pragma once
// The embedded recall page's backend ("cEmbeddedPatchRecallForm", QML
// sceneManager.embeddedRecallBackend): lists the embedded recalls of one host scene of the
// connected unit, adds and removes them, offers the target units (this unit, a unit by its
// address, the units found on the network) and the target scene with its name, and checks that
// a new recall closes no loop of recalls.
//
// Nothing here waits on the network on the GUI thread: the loop search and the reachability
// test of an address run aside and report back through queued signals; requests to the unit
// have time-outs, and every failure reaches the main dialog and the event log. The network
// objects are made by initialise() and go with DeleteNetObjects().
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/ScenePages/EmbeddedRecallInfo.h"
#include "SystemManager/ScenePages/EmbeddedRecallLoopSearcher.h"
#include "SystemManager/ScenePages/UnitInfo.h"
#include "TWNet/QT/UnitFinder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class cEmbeddedPatchRecallInt;
class cEmbeddedPatchRecallSceneHeaderGetter;
class cQtSignalSlotContinuousControllerDriver;
class cScene;
class cSceneManagerBackend;
class cSystemManager;
class cTestDottedIPAddress;
struct sLoopSearchJob;

class cEmbeddedRecallFormBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlObjectListModelBase* units READ unitsModel CONSTANT)
    Q_PROPERTY(QStringList unitNames READ unitNames NOTIFY unitNamesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QQmlObjectListModelBase* embeddedRecalls READ embeddedRecallsModel CONSTANT)
    Q_PROPERTY(QString selectedSceneName READ selectedSceneName WRITE setSelectedSceneName NOTIFY
                   selectedSceneNameChanged)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* delayControlDriver READ delayControlDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* sceneNumberDriver READ sceneNumberDriver CONSTANT)
    Q_PROPERTY(QString customIpAddress READ customIpAddress WRITE setCustomIpAddress NOTIFY customIpAddressChanged)
    Q_PROPERTY(bool loopSearchBusy READ loopSearchBusy NOTIFY loopSearchBusyChanged)
public:
    static constexpr int LOCAL_UNIT_INDEX = 0;
    static constexpr int CUSTOM_IP_INDEX = 1;
    static constexpr int MAX_DELAY = 61440;   // 240 s in 1/256 s
    static QString LOCAL_UNIT_ALIAS() { return QStringLiteral("This ZRX"); }
    static QString CUSTOM_IP_ALIAS() { return QStringLiteral("Custom"); }
    static constexpr char const* FIND_STRING = "Brindlet Find";

    cEmbeddedRecallFormBackend(cSystemManager& systemManager, cSceneManagerBackend& sceneManager, QObject* parent);
    ~cEmbeddedRecallFormBackend() override;

    // Deletes the network objects, lets a running search go (it ends on its own, soon, and its
    // answer is dropped) and schedules the form's deletion. May be called under the
    // message-poll lock.
    void UnregisterAndDeleteLater();
    // The same without the deletion (the scene page's retirement).
    void DeleteNetObjects();

    QQmlObjectListModel<cUnitInfo>* units() const { return mUnits; }
    QQmlObjectListModelBase* unitsModel() const { return mUnits; }
    QStringList unitNames() const;
    int currentIndex() const { return mCurrentIndex; }
    void setCurrentIndex(int index);
    QQmlObjectListModel<cEmbeddedRecallInfo>* embeddedRecalls() const { return mEmbeddedRecalls; }
    QQmlObjectListModelBase* embeddedRecallsModel() const { return mEmbeddedRecalls; }
    QString selectedSceneName() const { return mSelectedSceneName; }
    void setSelectedSceneName(QString const& name);
    cQtSignalSlotContinuousControllerDriver* delayControlDriver() const { return mDelayDriver; }
    cQtSignalSlotContinuousControllerDriver* sceneNumberDriver() const { return mSceneNumberDriver; }
    QString customIpAddress() const { return mCustomIpAddress; }
    void setCustomIpAddress(QString const& text);
    bool loopSearchBusy() const { return mSearchJob != nullptr; }

    // On the message-poll thread: the intermediate's fetched scene, a header of the getter, a
    // failed request.
    void GotNewPatch(cScene& scene);
    void NewSceneHeader(unsigned short scene);
    void RequestFailed(QString const& text);

    void setSceneRange(unsigned short first, unsigned short last);
    cSceneManagerBackend& SceneManager() const { return mSceneManager; }
    cEmbeddedPatchRecallInt* Intermediate() const { return mIntermediate; }
    cEmbeddedPatchRecallSceneHeaderGetter* SceneNameGetter() const { return mSceneNameGetter; }
    // The path prefix of the unit at that entry; false when it has none (an invalid custom
    // address, no such entry). The connected unit's own prefix ("" for the unit in this program).
    bool UnitPathForEntry(int index, QByteArray& path) const;
    QByteArray ConnectedPathPrefix() const;
    // Loop search threads not yet ended, of every form.
    static int SearchThreadsRunning();
    // Bounds of the loop search (tests shorten them).
    nEmbeddedRecall::sLoopSearch& SearchLimits() { return mSearchLimits; }

signals:
    void GotNewPatchSignal(cScene* Patch);
    void SetAddPatchNameSignal(QString PatchName);
    void currentIndexChanged(int index);
    void selectedSceneNameChanged(QString name);
    void customIpAddressChanged();
    void unitNamesChanged();
    void loopSearchBusyChanged();
    // The answer of checkForLoops (an nEmbeddedRecall::eLoopSearcherStatus).
    void loopSearchFinished(int status);
    void RequestFailedSignal(QString text);

public slots:
    void initialise();
    void newUnitSelected(int Index);
    void setHostScene(int SceneNumberAsInt);
    bool unitNameConflict(QString UnitName) const;
    bool customAddressIsThisUnit() const;
    // Starts the loop search for a recall of the chosen target scene of UnitName's unit into the
    // host scene; false (nothing started) while one runs. The answer comes as loopSearchFinished.
    bool checkForLoops(int HostSceneNumberAsInt, QString UnitName);
    void storeEmbeddedRecall(int HostSceneNumberAsInt, QString UnitName);
    void deleteEmbeddedRecall(int HostSceneNumberAsInt, int Index);

    void UnitChanged(int index);
    void PopulateUnitsCombo();
    void UnitFound(sUnit unit);
    void UnitLost(sUnit unit);
    bool IsThisUnit(sUnit const& unit) const;
    void SetAddPatchNameSlot(QString name);
    void setTargetScene(int value);
    void GotNewPatchSlot(cScene* patch);

private slots:
    void RequestFailedSlot(QString text);
    void AddressTestEnded();

private:
    void LoopSearchEnded(int status);
    void CreateIntermediates();
    void ReplaceSceneNameGetter(QByteArray const& prefix);
    void PutFixedEntries();
    bool Listed(sUnit const& unit) const;
    QString SceneNameFor(int index) const;
    void StopSearch();
    void Report(QString const& text);

    cSystemManager& mSystemManager;
    cSceneManagerBackend& mSceneManager;
    cEmbeddedPatchRecallInt* mIntermediate = nullptr;
    cEmbeddedPatchRecallSceneHeaderGetter* mSceneNameGetter = nullptr;
    QList<sUnit> mFoundUnits;
    QQmlObjectListModel<cEmbeddedRecallInfo>* mEmbeddedRecalls;
    QQmlObjectListModel<cUnitInfo>* mUnits;
    int mCurrentIndex = 0;
    std::atomic<int> mTargetSceneIndex{0};   // also read on the message-poll thread
    QString mSelectedSceneName;
    cQtSignalSlotContinuousControllerDriver* mDelayDriver;
    cQtSignalSlotContinuousControllerDriver* mSceneNumberDriver;
    QString mCustomIpAddress;

    nEmbeddedRecall::sLoopSearch mSearchLimits;
    // The running search; it lives on with its thread when the form lets it go.
    std::shared_ptr<sLoopSearchJob> mSearchJob;
    QPointer<cTestDottedIPAddress> mAddressTest;
    QString mAddressTested;
    bool mRetired = false;
};
