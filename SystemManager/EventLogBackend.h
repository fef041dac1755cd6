#pragma once
// The application's event-log view: the application's own log, the connected unit's log and
// both merged, with the alarms for new errors and notifications, "Clear Logs" (suppression
// markers) and the text export. The entries come from two event-log clients; everything here
// runs on the GUI thread (the clients' signals are delivered queued).
//
// Every item belongs to exactly one of the unit, local, suppressed unit and suppressed local
// lists, which own it; the combined list only refers to items of the unit and local lists.
// Items leave for good through deleteLater, as QML may still refer to them.
#include "Common/EventLogEntry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QTextStream;
class cEventLogClient;

class cEventLogBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> eventLogUnit READ eventLogUnit NOTIFY eventLogUnitChanged)
    Q_PROPERTY(QList<QObject*> eventLogLocal READ eventLogLocal NOTIFY eventLogLocalChanged)
    Q_PROPERTY(QList<QObject*> eventLogCombined READ eventLogCombined NOTIFY eventLogCombinedChanged)
public:
    static constexpr int MAX_EVENT_LOG_ITEMS = 3000;   // live and suppressed of one log together
    static constexpr int EVENT_LOG_TRIM_COUNT = 500;

    static constexpr char const* LOCAL_CLIENT_NAME = "SM Local Event Log Client";
    static constexpr char const* UNIT_CLIENT_NAME = "SM Unit Event Log Client";

    static char const* const ERROR_TEXT;              // "Error occurred, review Event Logs ..."
    static char const* const UNIT_ERROR_TEXT;         // "Unit error occurred, ..."
    static char const* const UNIT_PRIOR_ERROR_TEXT;   // "Unit Errors occurred prior to connection, ..."
    static char const* const EXPORT_FAILED_TEXT;      // "Unable to write event log to %1" (the file)
    static char const* const EXPORT_COMPLETE_TEXT;    // "Event log export complete"

    explicit cEventLogBackend(QObject* parent = nullptr);
    ~cEventLogBackend() override;

    // The client of the application's own "Event Log Server" (old events, copy controls).
    void CreateLocalClient();
    // The client of a network unit's server ("<unitPath>/Event Log Server"); replaces any
    // earlier one.
    void CreateUnitClient(QString const& unitPath);
    void ReleaseUnitClient();
    bool HasUnitClient() const { return mUnitClient != nullptr; }
    // A new connection starts: the unit lists are emptied and their items released.
    void ClearUnitLogs();
    // What the export's header says about the connection.
    void SetConnectedUnit(bool connectionComplete, QString const& name, QString const& ipAddress);

    QList<QObject*> eventLogUnit() const { return mUnitList; }
    QList<QObject*> eventLogLocal() const { return mLocalList; }
    QList<QObject*> eventLogCombined() const { return mCombinedList; }
    QList<QObject*> const& SuppressedUnit() const { return mSuppressedUnitList; }
    QList<QObject*> const& SuppressedLocal() const { return mSuppressedLocalList; }

    void MergeUnitAndManagerLogs();
    bool CheckEventLogLimits(QList<QObject*>& live, QList<QObject*>& suppressed);
    void SuppressLocalEvents();
    void SuppressUnitEvents();
    static void CleanUpEventLog(QList<QObject*>& list);
    static void writeEventLog(QTextStream& stream, QString const& title, QList<QObject*> const& live,
                              QList<QObject*> const& suppressed, bool showOrigin);
    // The whole export as text.
    QString EventLogsText() const;
    // Writes the export to the file (replaced only by the complete new text). False, logged
    // and exportFailed emitted when it cannot be written.
    bool WriteEventLogsToFile(QString const& path);
    static QString LevelLabel(int level);
    // What the user is told when the export to the file cannot be written.
    static QString ExportFailedText(QString const& file);

    Q_INVOKABLE bool writeEventLogs(QUrl Location);
    Q_INVOKABLE void suppressOldEvents();

signals:
    void eventLogUnitChanged();
    void eventLogLocalChanged();
    void eventLogCombinedChanged();
    void errorOccurred(int whichComboEntry, QString errorText);
    void notificationOccurred();
    void errorOccurredBeforeStartedSignal(int whichComboEntry, QString errorText);
    void forceViewToLatestError();
    void forceViewToLatestNotification();
    void unitEventOccurred();
    void localEventOccurred();
    void oldEventsSuppressed();
    // The export could not be written; the owner shows the text in its main dialog.
    void exportFailed(QString message);

public slots:
    void PriorEventsOccurredLocal(QList<sTraceEvent> Events, bool PriorListComplete);
    void EventOccurredLocal(sTraceEvent Event);
    void PriorEventsOccurredUnit(QList<sTraceEvent> Events, bool PriorListComplete);
    void EventOccurredUnit(sTraceEvent Event);
    void errorOccurredBeforeStartedSlot(int whichComboEntry, QString errorText);

private:
    QList<QObject*> mUnitList;
    QList<QObject*> mLocalList;
    QList<QObject*> mCombinedList;
    QList<QObject*> mSuppressedUnitList;
    QList<QObject*> mSuppressedLocalList;
    cEventLogClient* mLocalClient = nullptr;
    cEventLogClient* mUnitClient = nullptr;
    bool mConnectionComplete = false;
    QString mConnectedUnitName;
    QString mConnectedUnitIPAddress;
};
