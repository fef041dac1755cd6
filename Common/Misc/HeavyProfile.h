#pragma once
// Named timing profiler. Only its bookkeeping is active: the recording and printing
// operations of the profiler itself do nothing in this program.
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <limits>

class QThread;

class cHeavyProfile
{
public:
    class cHeavyProfileEntry
    {
    public:
        cHeavyProfileEntry() = default;
        // Counts a start for the current thread and in total. Returns false (and counts an
        // overlap) when another thread is inside the measurement already.
        bool Start();
        // Ends the current thread's measurement at the given time (ms since the epoch).
        void End(long endTimeMilliseconds);
        void Print();

        qint64 TotalStarts() const;
        qint64 Overlaps() const;
        qint64 StartsOfThread(QThread* thread) const;
        int ThreadsInside() const;
        qint64 Shortest() const;
        qint64 Longest() const;
        qint64 Total() const;
        qint64 Last() const;

    private:
        struct sThreadData
        {
            qint64 starts = 0;
            qint64 startTime = 0;
            bool running = false;
        };
        mutable QMutex mMutex;
        QHash<QThread*, sThreadData> mThreads;
        QList<QThread*> mInside;
        qint64 mTotalStarts = 0;
        qint64 mOverlaps = 0;
        qint64 mShortest = std::numeric_limits<qint64>::max();
        qint64 mLongest = 0;
        qint64 mTotal = 0;
        qint64 mLast = 0;
    };

    static cHeavyProfile* Instance();
    static void DeleteInstance();

    void SetMainThread();
    bool IsMainThread() const;

    void Start(QString name);
    void End(QString name);
    void Print(QString name);
    void Reset(QString name);
    void LogPrecisionEntry(QString name, qint64 nanoseconds);
    void PrintPrecisionEntry(QString name, bool detailed, bool reset);
    void ResetPrecisionEntry(QString name);
    void ResetAllPrecisionEntry();
    void PrintAllPrecisionEntry(bool detailed, bool reset, bool onlyUsed);
    QString RecordConstructor(QString name);
    void RecordDestructor(QString name);
    void PrintAllUnevenCalls(bool reset);
    void RegisterCurrentThread(QString description);
    void RegisterThread(QThread* thread, QString description);

    bool IsThreadRegistered(QThread* thread) const;
    bool IsCurrentThreadRegistered() const;
    QString GetThreadDescription(QThread* thread) const;
    QString GetCurrentThreadDescription() const;

    static QString ConvertLongTimeToString(long milliseconds);
    static QString ConvertNanoSecondTimeToString(qint64 nanoseconds);

private:
    cHeavyProfile() = default;
    ~cHeavyProfile();

    static cHeavyProfile* sInstance;
    static QMutex sInstanceMutex;

    QMap<QString, cHeavyProfileEntry*> mEntries;
    QHash<QThread*, QString> mThreadDescriptions;
    QThread* mMainThread = nullptr;
};
