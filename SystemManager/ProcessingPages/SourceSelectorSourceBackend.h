#pragma once
// One listed source of a zone's source selector: its slot index, name, colour, on level and
// channel (an input, a control group or a preset; an input numbered 65535 switches every source
// off), with the on-level driver its value edit binds to and the picker that moves it to
// another channel. Its selector sends every change; the item only mirrors the slot.
#include "SystemManager/QObjectCppOwned.h"

#include "QtGUIComponents/AdaptingCCDriver.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QString>

class cGridSelectionTabsBackend;
class cSourceSelectorBackend;
class cSourceSelectorSourceBackend;
class cSystemManager;

// Channel types of a source.
enum eSourceSelectorSourceKinds : int {
    SOURCE_SELECTOR_INPUT = 0,
    SOURCE_SELECTOR_GROUP = 1,
    SOURCE_SELECTOR_PRESET = 2,
};

// The on level as a continuous driver, -20 dB to +10 dB.
class cSourceSelectorOnLevelAdapter : public cAdaptingCCDriver
{
    Q_OBJECT
public:
    static constexpr int LEVEL_MIN = 27648;
    static constexpr int LEVEL_MAX = 35328;
    explicit cSourceSelectorOnLevelAdapter(cSourceSelectorSourceBackend& source);
    int GetValue() const override;
    void SetValue(int value) override;

private:
    cSourceSelectorSourceBackend& mSource;
};

class cSourceSelectorSourceBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int colourIndex READ colourIndex WRITE setColourIndex NOTIFY colourIndexChanged)
    Q_PROPERTY(int onLevel READ onLevel NOTIFY onLevelChanged)
    Q_PROPERTY(int channel READ channel NOTIFY channelChanged)
    Q_PROPERTY(int channelType READ channelType NOTIFY channelChanged)
    Q_PROPERTY(bool channelOff READ channelOff NOTIFY channelChanged)
    Q_PROPERTY(bool isInputChannel READ isInputChannel NOTIFY channelChanged)
    Q_PROPERTY(bool isGroupChannel READ isGroupChannel NOTIFY channelChanged)
    Q_PROPERTY(QString channelName READ channelName NOTIFY channelChanged)
    Q_PROPERTY(QObject* onLevelDriver READ onLevelDriver CONSTANT)
public:
    static constexpr int GRID_INPUT = 0;
    static constexpr int GRID_GROUP = 1;
    static constexpr int GRID_PRESET = 2;

    // Its QObject parent is the system manager; the selector schedules its deletion.
    cSourceSelectorSourceBackend(cSystemManager& systemManager, cSourceSelectorBackend& selector, int index,
                                 int zone, QString const& name, int colour, UWORD onLevel, int type, UWORD number);
    ~cSourceSelectorSourceBackend() override;

    QString name() const { return mName; }
    int colourIndex() const { return mColour; }
    int onLevel() const { return mOnLevel; }
    int channel() const { return mNumber; }
    int channelType() const { return mType; }
    bool channelOff() const;
    bool isInputChannel() const { return mType == SOURCE_SELECTOR_INPUT; }
    bool isGroupChannel() const { return mType == SOURCE_SELECTOR_GROUP; }
    // "All Off", a control group's or input's numbered name, or a preset's label; empty (traced)
    // for a channel the unit does not have.
    QString channelName() const;
    int index() const { return mIndex; }
    QObject* onLevelDriver() const { return mOnLevelAdapter; }
    cSourceSelectorBackend& Selector() const { return mSelector; }

    // From the user: stored and handed to the selector, which sends them.
    void setName(QString const& name);
    void setColourIndex(int colour);
    void setOnLevel(int level);
    // Locally only (the selector sends); each signals as the selector's slots say.
    void SetIndex(int index);
    void SetNameLocal(QString const& name);
    void SetColourLocal(int colour);
    void SetOnLevelLocal(UWORD level);
    void SetChannelLocal(int type, UWORD number);
    Q_INVOKABLE void setChannel(int type, int number);

    Q_INVOKABLE cGridSelectionTabsBackend* createSourceSelectGrid();
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);

signals:
    void nameChanged();
    void colourIndexChanged();
    void onLevelChanged();
    void channelChanged();

private:
    cSystemManager& mSystemManager;
    cSourceSelectorBackend& mSelector;
    int mIndex;
    int mZone;
    QString mName;
    int mColour;
    UWORD mOnLevel;
    int mType;
    UWORD mNumber;
    cSourceSelectorOnLevelAdapter* mOnLevelAdapter;
    QMetaObject::Connection mSceneNamesConnection;
};
