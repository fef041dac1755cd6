#pragma once
// What the key editor and the continuous-control editor of a controller slot share: the
// channel fields a function may use (input, zone, zone from and to, group), the preset range
// with its window, the minus-infinity flag, the function list, which of those fields the
// chosen function uses and their limits; the store-notify-apply step of every edit; and the
// zone, group and preset-range pickers. Each editor names its own grid types and applies its
// own record through the slot mirror.
//
// GUI thread only.
#include "SystemManager/QObjectCppOwned.h"

#include <QList>

class cGridSelectionTabsBackend;
class cSystemManager;

class cIPCControlSettingEditor : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(QList<int> availableFunctions READ availableFunctions NOTIFY coreChanged)
    Q_PROPERTY(bool usesInputChannel READ usesInputChannel NOTIFY coreChanged)
    Q_PROPERTY(bool usesZoneChannel READ usesZoneChannel NOTIFY coreChanged)
    Q_PROPERTY(bool usesZoneFromChannel READ usesZoneFromChannel NOTIFY coreChanged)
    Q_PROPERTY(bool usesZoneToChannel READ usesZoneToChannel NOTIFY coreChanged)
    Q_PROPERTY(bool usesGroupChannel READ usesGroupChannel NOTIFY coreChanged)
    Q_PROPERTY(bool usesSceneRange READ usesSceneRange NOTIFY coreChanged)
    Q_PROPERTY(int maxInputChannel READ maxInputChannel NOTIFY coreChanged)
    Q_PROPERTY(int maxZoneChannel READ maxZoneChannel NOTIFY coreChanged)
    Q_PROPERTY(int maxGroupChannel READ maxGroupChannel NOTIFY coreChanged)
    Q_PROPERTY(int maxScene READ maxScene NOTIFY coreChanged)
    Q_PROPERTY(int inputChannel READ inputChannel WRITE setInputChannel NOTIFY inputChannelChanged)
    Q_PROPERTY(int zoneChannel READ zoneChannel WRITE setZoneChannel NOTIFY zoneChannelChanged)
    Q_PROPERTY(int zoneFromChannel READ zoneFromChannel WRITE setZoneFromChannel NOTIFY zoneFromChannelChanged)
    Q_PROPERTY(int zoneToChannel READ zoneToChannel WRITE setZoneToChannel NOTIFY zoneToChannelChanged)
    Q_PROPERTY(int groupChannel READ groupChannel WRITE setGroupChannel NOTIFY groupChannelChanged)
    Q_PROPERTY(int sceneIndexLow READ sceneIndexLow WRITE setSceneIndexLow NOTIFY sceneIndexLowChanged)
    Q_PROPERTY(int sceneIndexHigh READ sceneIndexHigh WRITE setSceneIndexHigh NOTIFY sceneIndexHighChanged)
    Q_PROPERTY(bool minusInfMin READ minusInfMin WRITE setMinusInfMin NOTIFY minusInfMinChanged)
public:
    static constexpr int CONTROL_GROUPS = 32;
    // A preset range covers at most this many presets.
    static constexpr int PRESET_WINDOW = 20;

    // The grid types an editor's pickers carry, as its popups report them back.
    struct sGridTypes {
        int zone;
        int zoneFrom;
        int zoneTo;
        int group;
        int sceneLow;
        int sceneHigh;
    };

    QList<int> availableFunctions() const { return mAvailableFunctions; }
    bool usesInputChannel() const { return mUsesInputChannel; }
    bool usesZoneChannel() const { return mUsesZoneChannel; }
    bool usesZoneFromChannel() const { return mUsesZoneFromChannel; }
    bool usesZoneToChannel() const { return mUsesZoneToChannel; }
    bool usesGroupChannel() const { return mUsesGroupChannel; }
    bool usesSceneRange() const { return mUsesSceneRange; }
    int maxInputChannel() const { return mMaxInputChannel; }
    int maxZoneChannel() const { return mMaxZoneChannel; }
    int maxGroupChannel() const { return mMaxGroupChannel; }
    int maxScene() const { return mMaxScene; }
    int inputChannel() const { return mInputChannel; }
    int zoneChannel() const { return mZoneChannel; }
    int zoneFromChannel() const { return mZoneFromChannel; }
    int zoneToChannel() const { return mZoneToChannel; }
    int groupChannel() const { return mGroupChannel; }
    int sceneIndexLow() const { return mSceneIndexLow; }
    int sceneIndexHigh() const { return mSceneIndexHigh; }
    bool minusInfMin() const { return mMinusInfMin; }

    // Each stores a changed value, emits its signal and applies; an equal value does nothing.
    Q_INVOKABLE void setInputChannel(int channel);
    Q_INVOKABLE void setZoneChannel(int channel);
    Q_INVOKABLE void setZoneFromChannel(int channel);
    Q_INVOKABLE void setZoneToChannel(int channel);
    Q_INVOKABLE void setGroupChannel(int channel);
    Q_INVOKABLE void setMinusInfMin(bool minusInf);
    // The preset range stays within PRESET_WINDOW presets: the other end follows.
    Q_INVOKABLE void setSceneIndexLow(int scene);
    Q_INVOKABLE void setSceneIndexHigh(int scene);

    // Pickers (the dialog goes to QML, which owns it from then on). A zone picker of another
    // grid type than the three zone ones is the plain zone picker.
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneChannelGridSelection(int GridType = 1);
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneFromChannelGridSelection();
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneToChannelGridSelection();
    Q_INVOKABLE cGridSelectionTabsBackend* createGroupChannelGridSelection();
    Q_INVOKABLE cGridSelectionTabsBackend* createSceneLowGridSelection();
    Q_INVOKABLE cGridSelectionTabsBackend* createSceneHighGridSelection();

signals:
    void coreChanged();
    void inputChannelChanged();
    void zoneChannelChanged();
    void zoneFromChannelChanged();
    void zoneToChannelChanged();
    void groupChannelChanged();
    void sceneIndexLowChanged();
    void sceneIndexHighChanged();
    void minusInfMinChanged();

protected:
    cIPCControlSettingEditor(cSystemManager& systemManager, sGridTypes const& gridTypes);

    // Sends the record the fields now make to the unit (through the slot mirror).
    virtual void Apply() = 0;

    // Stores a changed value in field and emits signal; false when it was equal.
    template <class tValue, class tEditor>
    bool Store(tValue& field, tValue value, void (tEditor::*signal)())
    {
        if (field == value)
            return false;
        field = value;
        emit(static_cast<tEditor*>(this)->*signal)();
        return true;
    }
    // One end of the preset range, the other kept within the window; false when it was equal.
    bool StoreSceneLow(int scene);
    bool StoreSceneHigh(int scene);
    // Every field's signal, after a load or a reset.
    void EmitSharedFields();

    cSystemManager& mSystemManager;
    sGridTypes const mGridTypes;
    QList<int> mAvailableFunctions;
    bool mUsesInputChannel = false;
    bool mUsesZoneChannel = false;
    bool mUsesZoneFromChannel = false;
    bool mUsesZoneToChannel = false;
    bool mUsesGroupChannel = false;
    bool mUsesSceneRange = false;
    int mMaxInputChannel = 0;
    int mMaxZoneChannel = 0;
    int mMaxGroupChannel = 0;
    int mMaxScene = 0;
    int mInputChannel = 0;
    int mZoneChannel = 0;
    int mZoneFromChannel = 0;
    int mZoneToChannel = 0;
    int mGroupChannel = 0;
    int mSceneIndexLow = 0;
    int mSceneIndexHigh = 0;
    bool mMinusInfMin = false;
};
