#pragma once
// The unit's automatic mic mixers as the pages see them: one hub on "Automatic Mic Mixer"
// carries every value, the mixer-wide settings are drivers of this manager, each of the eight
// mixers (cAMMBackend) has its own switches and assignment flags, and each input has its
// per-input side (cAMMInputBackend), which its input strip shows.
//
// The unit says which input sits in which mixer through its slot table: N bytes, mixer a of
// A owning the S = N / A slots from a x S, each slot an input index or 254 for empty. The
// manager turns that table into per-mixer flags and back. A table is only meaningful with the
// number of mixers it was laid out for: when the number changes, the unit moves its inputs to
// the new slots and reports the table after the number, so until then the manager lays the
// table it holds out anew as the unit does, instead of reading it under the new number. GUI
// thread only: the unit's values reach the drivers through the hub's queued signals, the edits
// leave on the action tick.
#include "SystemManager/ParamHub.h"
#include "SystemManager/QObjectCppOwned.h"

#include <QList>
#include <QObject>

class cAMMBackend;
class cAMMInputBackend;
class cFilterPEQDriverInterface;
class cSystemManager;

class cAMMManagerBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> ammList READ ammList CONSTANT)
    Q_PROPERTY(cParamHubUBYTEDriver* numberOfAMMsDriver READ numberOfAMMsDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* modeDriver READ modeDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* followFaderDriver READ followFaderDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* lpfDriver READ lpfDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* hpfDriver READ hpfDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* holdTimeDriver READ holdTimeDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* offAttenuationDriver READ offAttenuationDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* chairThresholdDriver READ chairThresholdDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* chairOverrideDriver READ chairOverrideDriver CONSTANT)
    Q_PROPERTY(cParamHubUBYTEDriver* onAttenuationDriver READ onAttenuationDriver CONSTANT)
    Q_PROPERTY(QObject* filterBackend READ filterBackend CONSTANT)
public:
    static constexpr int MAXIMUM_MIXERS = 8;
    static constexpr int EMPTY_SLOT = 254;
    static constexpr UWORD HUB_PARAMETERS = 605;
    static constexpr UWORD OUTPUT_GAINS = 0x1000;
    static constexpr UWORD INPUT_ON = 0x1001;
    static constexpr UWORD NUMBER_OF_MIXERS = 0x1041;
    static constexpr UWORD SLOT_TABLE = 0x1042;
    static constexpr UWORD OFF_ATTENUATION = 0x1043;
    static constexpr UWORD HOLD_TIME = 0x1044;
    static constexpr UWORD ON_ATTENUATION = 0x1045;
    static constexpr UWORD PRIORITY_LEVEL = 0x1046;
    static constexpr UWORD MODE = 0x1086;
    static constexpr UWORD HIGH_PASS = 0x1087;
    static constexpr UWORD LOW_PASS = 0x1088;
    static constexpr UWORD SOLO = 0x1089;
    static constexpr UWORD CHAIR = 0x10C9;
    static constexpr UWORD CHAIR_OVERRIDE = 0x1109;
    static constexpr UWORD BEST_MIC = 0x110A;
    static constexpr UWORD CHAIR_THRESHOLD = 0x1152;
    static constexpr UWORD BYPASS = 0x1153;
    static constexpr UWORD FOLLOW_FADER = 0x115B;

    explicit cAMMManagerBackend(cSystemManager& systemManager);
    ~cAMMManagerBackend() override;

    QList<QObject*> ammList() const { return mMixerList; }
    cParamHubUBYTEDriver* numberOfAMMsDriver() const;
    cParamHubBoolDriver* modeDriver() const;
    cParamHubBoolDriver* followFaderDriver() const;
    cParamHubCCDriver* lpfDriver() const;
    cParamHubCCDriver* hpfDriver() const;
    cParamHubCCDriver* holdTimeDriver() const;
    cParamHubCCDriver* offAttenuationDriver() const;
    cParamHubCCDriver* chairThresholdDriver() const;
    cParamHubCCDriver* chairOverrideDriver() const;
    cParamHubUBYTEDriver* onAttenuationDriver() const;
    QObject* filterBackend() const;

    // Null (logged) for an input the unit does not have.
    Q_INVOKABLE QObject* inputBackend(int WhichInput) const;
    // Whether writing that number of mixers would unassign inputs; a number other than 1, 2,
    // 4 or 8 is logged and answered false.
    Q_INVOKABLE bool changeToNumberOfAMMsIsDestructive(int newNumber) const;

    // The unit's number of inputs N, mixers in use A and slots per mixer S (0 while A is 0).
    int NumberOfInputs() const { return mInputBackends.size(); }
    int NumberOfMixers() const;
    int SlotsPerMixer() const;
    // The lowest mixer holding the input, or -1.
    int ammPresence(int input) const;
    bool AssignedAnywhere(int input) const;
    cAMMBackend* Mixer(int index) const;
    cAMMInputBackend* InputBackendAt(int input) const;
    cParamHub* Hub() const { return mHub; }
    cParamHubMultiValDriver* SlotTableDriver() const { return mSlotTableDriver; }
    cParamHubMultiValDriver* OutputGainDriver() const { return mOutputGainDriver; }
    cFilterPEQDriverInterface* Filter() const { return mFilter; }

    // After a picker choice: writes every mixer's inputs into the slot table. An input keeps
    // the slot it holds in its mixer; new ones take the mixer's free slots in input order.
    void ChangedAssignedInputs();
    // The chosen mixer takes the inputs: they leave every other mixer.
    void ReleaseFromOtherMixers(int mixer, QList<bool> const& flags);
    // A table laid out for one number of mixers as the unit lays it out for another: each
    // mixer keeps its inputs at their positions that still fit, mixers beyond the new number
    // lose theirs.
    static QList<int> LaidOutFor(QList<int> const& table, int fromMixers, int toMixers);
    void UnregisterAndDeleteLater();

public slots:
    void InputUpdateReceived();
    void NumberOfMixersChanged();
    void OutputGainsReceived();

private:
    // Reads a table laid out for a mixers into the mixers' flags, and keeps it as the layout
    // the manager holds.
    void ReadSlotTable(QList<int> const& table, int a);
    void NotifyInputChannelsOfAMMChanges();

    cSystemManager& mSystemManager;
    cParamHub* mHub = nullptr;
    cParamHubMultiValDriver* mSlotTableDriver = nullptr;
    QList<QObject*> mMixerList;
    QList<cAMMBackend*> mMixers;
    QList<cAMMInputBackend*> mInputBackends;
    QList<bool> mAssignedAnywhere;
    // The slot table as last read or written and the number of mixers it is laid out for
    // (0: not known yet).
    QList<int> mLaidOutTable;
    int mLaidOutMixers = 0;
    cFilterPEQDriverInterface* mFilter = nullptr;
    cParamHubMultiValDriver* mOutputGainDriver = nullptr;
};
