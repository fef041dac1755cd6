#pragma once
// A zone's source selector as the application sees it: a network object linked parameter for
// parameter (both ways, with sync) to the unit's "Source Select Controller %02d". It keeps the
// selector's whole state in 20 fixed slots, offers the first count of them to QML as a list of
// source items, and sends every user change to the unit at once, under the message-poll lock.
//
// Wire form (parameter = message method): 0x1000 the list, 20 entries of present flag, channel
// type and channel word; 0x1001 + i on level of slot i; 0x1015 + i the name of slot i, UTF-8 of
// at most 16 bytes cut on a character boundary, then a NUL, 17 bytes in all; 0x1029 + i colour
// index; 0x103D / 0x103E on and off fade times (20 ms frames); 0x1040 current source.
//
// Threads: EntrypointMessage runs on the message-poll thread, checks each message's length and
// only emits the internal signals; their queued slots and everything else run on the GUI
// thread. The pickers that add sources live in SourceSelectorPickers.cpp.
#include "SystemManager/ProcessingPages/SourceSelectorSourceBackend.h"
#include "SystemManager/QObjectCppOwned.h"

#include "QtGUIComponents/AdaptingCCDriver.h"
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

class cGridSelectionTabsBackend;
class cSourceSelectorBackend;
class cSystemManager;

// The fade-time drivers the page's value edits bind to (0 to 10 s in 20 ms frames).
class cSourceSelectorOnFadeTimeAdapter : public cAdaptingCCDriver
{
    Q_OBJECT
public:
    explicit cSourceSelectorOnFadeTimeAdapter(cSourceSelectorBackend& selector);
    int GetValue() const override;
    void SetValue(int value) override;

private:
    cSourceSelectorBackend& mSelector;
};

class cSourceSelectorOffFadeTimeAdapter : public cAdaptingCCDriver
{
    Q_OBJECT
public:
    explicit cSourceSelectorOffFadeTimeAdapter(cSourceSelectorBackend& selector);
    int GetValue() const override;
    void SetValue(int value) override;

private:
    cSourceSelectorBackend& mSelector;
};

class cSourceSelectorBackend : public cQObjectCppOwned, public cNetObject
{
    Q_OBJECT
    Q_PROPERTY(QString info READ info NOTIFY infoChanged)
    Q_PROPERTY(QObject* sourcesList READ sourcesListObject NOTIFY sourcesListChanged)
    Q_PROPERTY(int sourceCount READ sourceCount NOTIFY sourcesListChanged)
    Q_PROPERTY(int onFadeTime READ onFadeTime NOTIFY onFadeTimeChanged)
    Q_PROPERTY(int offFadeTime READ offFadeTime NOTIFY offFadeTimeChanged)
    Q_PROPERTY(int currentSource READ currentSource NOTIFY currentSourceChanged)
    Q_PROPERTY(QObject* onFadeTimeDriver READ onFadeTimeDriver CONSTANT)
    Q_PROPERTY(QObject* offFadeTimeDriver READ offFadeTimeDriver CONSTANT)
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 86;
    static constexpr int MAX_SOURCES = 20;
    static constexpr int NAME_BYTES = 16;                     // encoded text before the NUL
    static constexpr int NAME_FIELD = NAME_BYTES + 1;         // with the NUL
    static constexpr int NAME_CHARACTERS = 16;
    static constexpr int LIST_ENTRY_BYTES = 4;
    static constexpr int LIST_BYTES = LIST_ENTRY_BYTES * MAX_SOURCES;
    static constexpr int CONTROL_GROUPS = 32;
    static constexpr int SCENES = 500;
    static constexpr int COLOURS = 8;
    static constexpr UWORD ALL_OFF = 65535;
    static constexpr UWORD LEVEL_0DB = 32768;
    static constexpr int FADE_TIME_MAX = 500;

    static constexpr UWORD SOURCES = 0x1000;
    static constexpr UWORD ON_LEVEL = 0x1001;
    static constexpr UWORD NAME = 0x1015;
    static constexpr UWORD COLOUR = 0x1029;
    static constexpr UWORD ON_FADE_TIME = 0x103D;
    static constexpr UWORD OFF_FADE_TIME = 0x103E;
    static constexpr UWORD CURRENT_SOURCE = 0x1040;

    // Grid types of the two add pickers.
    static constexpr int GRID_ADD_SOURCES = 0;
    static constexpr int GRID_ADD_PRESETS = 1;

    // Built with the message-poll lock held (it registers itself and queues its links).
    cSourceSelectorBackend(QObject* parent, cSystemManager& systemManager, int zone, char const* localName,
                           char const* unitObjectPath);
    ~cSourceSelectorBackend() override;

    // The name as the unit's field holds it: UTF-8, at most 16 bytes, never a cut character.
    static QByteArray EncodeName(QString const& name);
    // The text of a name field: up to its NUL, 16 bytes or the data's end, read as UTF-8.
    static QString DecodeName(char const* data, int length);
    // name cut to what the field holds (16 characters, then 16 bytes of UTF-8).
    static QString FitName(QString const& name);

    QString info() const { return QStringLiteral("<not configured>"); }
    QQmlObjectListModel<cSourceSelectorSourceBackend>* sourcesList() const { return mSources; }
    QObject* sourcesListObject() const { return mSources; }
    int sourceCount() const { return mCount; }
    int onFadeTime() const { return mOnFadeTime; }
    int offFadeTime() const { return mOffFadeTime; }
    int currentSource() const { return mCurrentSource; }
    QObject* onFadeTimeDriver() const { return mOnFadeTimeAdapter; }
    QObject* offFadeTimeDriver() const { return mOffFadeTimeAdapter; }
    int Zone() const { return mZone; }
    cSystemManager& SystemManager() const { return mSystemManager; }

    // Slot arrays (a slot outside 0-19 reads as empty).
    QString SlotName(int slot) const;
    int SlotColour(int slot) const;
    UWORD SlotOnLevel(int slot) const;
    int SlotType(int slot) const;
    UWORD SlotNumber(int slot) const;

    // Each checks its slot (0-19), type, channel, colour and level: a bad one is traced and
    // ignored. An unchanged value sends nothing (fade times excepted).
    Q_INVOKABLE void setSourceName(int Which, QString Name);
    Q_INVOKABLE void setSourceColourIndex(int Which, int Colour);
    Q_INVOKABLE void setSourceOnLevel(int Which, int Gain);
    Q_INVOKABLE void setSourceChannel(int Which, int ChannelType, int Channel);
    Q_INVOKABLE void setOnFadeTime(int Time);
    Q_INVOKABLE void setOffFadeTime(int Time);
    // Ignored unless Which is one of the listed sources.
    Q_INVOKABLE void setCurrentSource(int Which);

    Q_INVOKABLE void removeSource(int Which);
    Q_INVOKABLE void moveSourceUp(int Which);
    Q_INVOKABLE void moveSourceDown(int Which);
    Q_INVOKABLE void resetAll();

    // ---- pickers (SourceSelectorPickers.cpp)
    Q_INVOKABLE cGridSelectionTabsBackend* createAddSourcesGridSelection();
    Q_INVOKABLE cGridSelectionTabsBackend* createAddPresetsGridSelection();
    Q_INVOKABLE void gridItemsChosen(int gridType, QList<int> list);
    Q_INVOKABLE QString shouldConfirmGridItemsChosen(int gridType, QList<int> list);

    // Whether type and channel name a source this unit can have.
    bool IsValidChannel(int type, int channel) const;
    // Nothing once 20 sources exist; the name is cut to fit its field.
    void addSource(int type, UWORD number, QString name, UBYTE colour);
    void ResetSourceBackends();
    // Sends the list, then every slot's name, colour and on level, under one lock.
    void UpdateAllToNW();
    void UpdateSourceIndexes();
    void SetFromOther(cSourceSelectorBackend* other);
    bool InputPresentInSources(int input) const;
    bool GroupPresentInSources(int group) const;
    // Whether the source of type and number is listed (another slot than except).
    bool ChannelPresentInSources(int type, int number, int except = -1) const;

    void EntrypointMessage(cTWNetMessage& message) override;
    // Takes the object off the network at once (its strip deletes it later).
    void Retire();

signals:
    void infoChanged();
    void sourcesListChanged();
    void onFadeTimeChanged();
    void offFadeTimeChanged();
    void currentSourceChanged();

    void sourcesFromNWInternalSignal(QList<int> Sources);
    void sourceNameFromNWInternalSignal(int Which, QString Name);
    void sourceColourIndexFromNWInternalSignal(int Which, int Colour);
    void sourceOnLevelFromNWInternalSignal(int Which, int Level);
    void onFadeTimeFromNWInternalSignal(UWORD Time);
    void offFadeTimeFromNWInternalSignal(UWORD Time);
    void currentSourceFromNWInternalSignal(UBYTE Which);

private slots:
    void sourcesFromNWInternalSlot(QList<int> Sources);
    void sourceNameFromNWInternalSlot(int Which, QString Name);
    void sourceColourIndexFromNWInternalSlot(int Which, int Colour);
    void sourceOnLevelFromNWInternalSlot(int Which, int Level);
    void onFadeTimeFromNWInternalSlot(UWORD Time);
    void offFadeTimeFromNWInternalSlot(UWORD Time);
    void currentSourceFromNWInternalSlot(UBYTE Which);

private:
    bool CheckSlot(int which, char const* what) const;
    cSourceSelectorSourceBackend* MakeItem(int slot);
    cSourceSelectorSourceBackend* Item(int slot) const;
    void SwapSlots(int a, int b);
    // Fills the shared message (caller holds the message-poll lock) and informs the links.
    void SendList();
    void SendName(int slot);
    void SendColour(int slot);
    void SendOnLevel(int slot);
    void SendWord(UWORD method, UWORD value);
    void SendByte(UWORD method, UBYTE value);
    void Inform();

    cSystemManager& mSystemManager;
    int mZone;
    int mCount = 0;
    QQmlObjectListModel<cSourceSelectorSourceBackend>* mSources;
    UWORD mOnLevels[MAX_SOURCES] = {};
    UWORD mOnFadeTime = 0;
    UWORD mOffFadeTime = 0;
    int mCurrentSource = 0;
    QString mNames[MAX_SOURCES];
    UBYTE mColours[MAX_SOURCES] = {};
    int mTypes[MAX_SOURCES] = {};
    UWORD mNumbers[MAX_SOURCES] = {};
    cSourceSelectorOnFadeTimeAdapter* mOnFadeTimeAdapter;
    cSourceSelectorOffFadeTimeAdapter* mOffFadeTimeAdapter;
    cTWNetMessage mOutgoing;
    bool mRetired = false;
};
