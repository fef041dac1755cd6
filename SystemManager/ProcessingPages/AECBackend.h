#pragma once
// The echo cancellers of a unit with the echo-cancelling module: one channel backend per AEC
// channel, the "Assign AEC" picker of an input's insert, and the patching that places a
// channel in an input's insert A (near end: the microphone) or insert B (far end: the
// loudspeaker feed). The unit's patch tables are the only record of the assignments; they are
// read back through the channel mapper and written through it. GUI thread only.
#include "SystemManager/QObjectCppOwned.h"

#include <QList>
#include <QObject>

class cAECChannelBackend;
class cGridSelectionTabsBackend;
class cSystemManager;

class cAECBackend : public cQObjectCppOwned
{
    Q_OBJECT
public:
    explicit cAECBackend(cSystemManager& systemManager);
    ~cAECBackend() override;

    // Null (logged) for a channel outside 0 .. count - 1.
    Q_INVOKABLE cAECChannelBackend* aecChannelBackend(int k) const;
    int NumberOfChannels() const { return mChannels.size(); }
    // Spelled as QML knows it.
    Q_INVOKABLE bool hasAvailableUnasssigned() const;
    int nextAvailableUnassigned() const;
    Q_INVOKABLE cAECChannelBackend* assignedAECChannelForInsertA(int input) const;
    Q_INVOKABLE cAECChannelBackend* assignedAECChannelForInsertB(int input) const;
    Q_INVOKABLE cGridSelectionTabsBackend* createAssignAECSelectGrid(int WhichInputChannel, bool NearEnd);
    Q_INVOKABLE void gridItemChosen(int grid, int param1, int param2);

    // Routing; an input or channel the unit does not have is logged and nothing changes.
    void assignInsertA(int input, int k);
    void assignInsertB(int input, int k);
    void unassignInsertA(int input);
    // k -1: every AEC channel.
    void unassignInsertB(int input, int k);
    void VerifyAllInsertBReturns();

    cAECChannelBackend* multiMicRoot(int k) const;
    QList<int> multiMicAECs(int k) const;

    // The unit's patch tables changed.
    void NotifyInsertChanged();
    // How many times they did (inspection).
    int InsertChanges() const { return mInsertChanges; }
    void UnregisterAndDeleteLater();

private:
    bool ValidInput(int input, char const* what) const;
    bool ValidChannel(int k, char const* what) const;

    cSystemManager& mSystemManager;
    QList<cAECChannelBackend*> mChannels;
    int mInsertChanges = 0;
};
