#pragma once
// The preset library ("SM Library Manager"): named settings of one processing block or of a
// whole channel, kept as entry files on this computer and put back on any channel later. It
// finds the unit's objects by name and exchanges their whole status with them (ask with
// M_ALL_GET_CURRENT_STORE, apply with M_ALL_SET_CURRENT_STORE); it never reads the status.
// The factory library beside the program is only read; the user library is read and written.
//
// Threads: QML calls come on the GUI thread and start a store or a recall under the
// message-poll lock; lookups and status replies arrive on the message-poll thread and drive
// the next step there, under the manager's own lock. The lists QML shows are rebuilt on the
// GUI thread only; a finished store reaches it through a queued signal. Every step waits a
// bounded time: a unit that stops answering ends the operation with a message.
//
// A store drops whatever runs. The lookup or status request it leaves unanswered is noted,
// and its late answer is dropped rather than taken for a step of the new store: lookups are
// answered by a registry (source handle 0), status requests by the object asked.
//
// An archive chosen for import is unpacked on a worker thread (within the archive's caps),
// the window showing busy meanwhile; the entries are listed, busy cleared and
// importArchiveReady emitted back on the GUI thread, and only then does the page open its
// choice: a modal choice under the busy overlay could never be reached.
#include "SystemManager/Library/LibraryArchive.h"
#include "SystemManager/Library/LibraryEntry.h"
#include "SystemManager/Library/LibraryFile.h"
#include "SystemManager/Library/LibraryMapping.h"
#include "SystemManager/QObjectCppOwned.h"
#include "TWNet/Core/SeekObject.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <memory>
#include <vector>

class cSystemManager;

class cLibraryManager : public cQObjectCppOwned, public cSeekObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> libraryEntriesForSelectedType READ libraryEntriesForSelectedType NOTIFY libraryEntriesChanged)
    Q_PROPERTY(QList<QObject*> userLibraryEntries READ userLibraryEntries NOTIFY userLibraryEntriesChanged)
    Q_PROPERTY(QList<QObject*> archiveLibraryEntries READ archiveLibraryEntries NOTIFY archiveLibraryEntriesChanged)
    Q_PROPERTY(int selectedType READ selectedType WRITE setSelectedType NOTIFY libraryEntriesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool importArchiveReading READ importArchiveReading NOTIFY importArchiveReadingChanged)
public:
    enum eOperationState : int { IDLE = 0, RECALLING = 1, STORING_LOOKUP = 2, STORING_STATUS = 3 };

    static constexpr char const* LIBRARY_FILE_EXTENSION = nLibraryFile::EXTENSION;
    static constexpr int LIBRARY_FILE_VERSION = nLibraryFile::VERSION;
    static constexpr int LIBRARY_FILE_VERSION_MIN_SUPPORTED = nLibraryFile::VERSION_MIN_SUPPORTED;
    static constexpr int LIBRARY_FILE_VERSION_MAX_SUPPORTED = nLibraryFile::VERSION_MAX_SUPPORTED;
    // How long one step (a lookup, a status reply) may take before the operation gives up.
    static constexpr int DEFAULT_STEP_TIMEOUT_MS = 5000;

    explicit cLibraryManager(cSystemManager& systemManager);
    ~cLibraryManager() override;

    QList<QObject*> libraryEntriesForSelectedType() const;
    QList<QObject*> userLibraryEntries() const { return mUserEntries; }
    QList<QObject*> archiveLibraryEntries() const { return mArchiveEntries; }
    int selectedType() const { return mSelectedType; }
    void setSelectedType(int type);
    bool busy() const { return mState.load() != IDLE; }
    // An archive chosen for import is being unpacked.
    bool importArchiveReading() const { return !mImportReader.isNull(); }
    // The entries of one type's list (factory and user), in list order.
    QList<QObject*> EntriesOfType(int type) const;

    // The roots, each ending with a separator.
    static QString UserRoot();
    static QString FactoryRoot();
    static QString EntryPath(bool user, int type, QString const& name);

    void SetStepTimeout(int milliseconds) { mStepTimeoutMs = milliseconds; }
    void UnregisterAndDeleteLater();

public slots:
    void storeLibraryEntry(int InputChannel, int ZoneChannel, int XOverWay, bool isPrimaryPEQ, int WhichType,
                           QString Name);
    QString recallLibraryEntry(int InputChannel, int ZoneChannel, int XOverWay, bool isPrimaryPEQ, int WhichType,
                               QString Name, bool IsUserEntry);
    void renameLibraryEntry(int WhichType, QString OldName, QString NewName);
    void deleteLibraryEntry(int WhichType, QString Name);
    QString newNameValid(int WhichType, QString Name) const;
    void updateAll();

    void exportUserLibraries(QUrl Location);
    void setImportArchive(QUrl Location);
    bool importArchiveLibrariesCollide() const;
    void importArchiveLibraries();
    void clearImportArchive();
    void clearUserLibraries();
    void selectAllUserLibraries() { SelectAll(mUserEntries, true); }
    void deselectAllUserLibraries() { SelectAll(mUserEntries, false); }
    void selectAllArchiveLibraries() { SelectAll(mArchiveEntries, true); }
    void deselectAllArchiveLibraries() { SelectAll(mArchiveEntries, false); }

    void StoreCompleteSlot(int WhichType);

signals:
    void libraryEntriesChanged();
    void userLibraryEntriesChanged();
    void archiveLibraryEntriesChanged();
    void busyChanged();
    void StoreCompleteSignal(int WhichType);
    // A failure found on the message-poll thread, shown on the GUI thread.
    void FailureInternalSignal(QString message);
    // The chosen archive is unpacked and its entries listed (archiveLibraryEntries).
    void importArchiveReady();
    void importArchiveReadingChanged();

protected:
    void EntrypointMessage(cTWNetMessage& message) override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;

private:
    struct sAwaited {
        UWORD connectionId = INVALID_CONNECTION_ID;
        UWORD handle = INVALID_HANDLE;
    };

    void InitiateStoreLibraryEntry(int type, sLibraryLocation const& location, QString const& name);
    QString InitiateRecallLibraryEntry(int type, sLibraryLocation const& location, QString const& name, bool user);
    sLibraryLocation Location(int input, int zone, int way, bool primaryPEQ) const;
    QByteArray UnitPath(QString const& name) const;
    // Under mLock: forget the operation, noting what it still waits for.
    void DropOperation();
    void EndOperation();
    void AdvanceStoreCursor();
    void AdvanceRecallCursor();
    void LookUpCurrent();
    void SaveStoreEntry();
    QString LoadLibraryFile(QString const& path);
    void StepTimedOut();
    void ReportFailure(QString const& message);
    void SetState(eOperationState state);

    void UpdateEntries(int type);
    void UpdateAllUserEntries();
    void DeleteEntriesWithoutSignal(int type);
    void ReadArchiveEntries();
    // What the unpacking thread hands back.
    struct sImportRead {
        std::unique_ptr<cLibraryArchiveImport> import;
        QString error;
    };
    void ImportArchiveRead(QString const& archive, sImportRead& read);
    static void SelectAll(QList<QObject*> const& entries, bool selected);
    static void Release(QList<QObject*>& entries);

    cSystemManager& mSystemManager;
    mutable QMutex mLock;
    QList<QObject*> mEntryLists[nLibraryEntryType::NUMBER_OF_LIBRARY_ENTRY_TYPES];
    QList<QObject*> mUserEntries;
    QList<QObject*> mArchiveEntries;
    int mSelectedType = 0;

    std::atomic<int> mState{IDLE};
    int mOperationEntryType = nLibraryEntryType::NUMBER_OF_LIBRARY_ENTRY_TYPES;
    QString mOperationEntryName;
    std::vector<sLibraryEntryObject> mEntryObjects;
    std::vector<QList<QByteArray>> mSeekPaths;
    quint32 mObjectCursor = 0;
    quint32 mPathCursor = 0;
    sAwaited mAwaitedStatus;
    // Answers that a dropped operation still has coming.
    int mStaleLookups = 0;
    QList<sAwaited> mStaleStatusReplies;

    std::unique_ptr<cLibraryArchiveImport> mImport;
    QString mImportFolder;
    // The thread unpacking the chosen archive, while it runs.
    QPointer<QThread> mImportReader;
    bool mRetired = false;

    QTimer mStepTimer;
    int mStepTimeoutMs = DEFAULT_STEP_TIMEOUT_MS;
    // Counted up by every step; the timer gives up when it has not moved for a whole period.
    std::atomic<quint64> mProgress{0};
    quint64 mProgressAtLastCheck = 0;
};
