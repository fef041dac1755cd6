// Preloaded into the thread-checked tests: tells ThreadSanitizer about the synchronisation that
// Qt does in code the sanitizer cannot see. Debian's Qt is not instrumented, and QMutex locks
// with atomic operations and a raw futex inside libQt5Core, so without this every member that a
// QMutex guards shows as a race. Each function below takes the place of Qt's exported function
// of the same name (this library comes before libQt5Core in the lookup order), reports what it
// does through the sanitizer's annotation interface and calls Qt's own function.
//
// Only calls that go through the dynamic linker come here: Qt is linked with
// -Bsymbolic-functions, so its calls to itself bind inside libQt5Core. That is enough, since
// only instrumented code needs the edges, and it reaches Qt through the linker.
//
// The library is also loaded into whatever non-sanitized program a test starts (it inherits
// LD_PRELOAD), so the sanitizer's functions are weak and every annotation is skipped where the
// sanitizer is absent.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMutex>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <sched.h>
#include <sanitizer/tsan_interface.h>

#pragma weak __tsan_acquire
#pragma weak __tsan_release
#pragma weak __tsan_mutex_destroy
#pragma weak __tsan_mutex_pre_lock
#pragma weak __tsan_mutex_post_lock
#pragma weak __tsan_mutex_pre_unlock
#pragma weak __tsan_mutex_post_unlock

namespace {

bool Sanitized() { return &__tsan_mutex_pre_lock != nullptr; }

// Qt's own definition of the function this library replaces.
template <class F> F Real(char const* symbol)
{
    void* const f = dlsym(RTLD_NEXT, symbol);
    if (!f)
        qFatal("Qt sync annotations: %s not found after the preload", symbol);
    return reinterpret_cast<F>(f);
}

// A recursive QMutex may be taken again by its holder; the sanitizer is told so on each lock
// (the flag is kept from the first).
unsigned Kind(QMutex const* m)
{
    return m->isRecursive() ? __tsan_mutex_write_reentrant : 0;
}

void AnnotateLock(void* m, unsigned kind)
{
    __tsan_mutex_pre_lock(m, kind);
    __tsan_mutex_post_lock(m, kind, 0);
}

void AnnotateUnlock(void* m)
{
    __tsan_mutex_pre_unlock(m, 0);
    __tsan_mutex_post_unlock(m, 0);
}

// Qt's network library takes two mutexes of its own in both orders while its TLS back end sets
// itself up, on one thread, in code whose frames the sanitizer cannot even show (Debian's Qt has
// no frame pointers). Those mutexes guard nothing but Qt's own state. A lock taken from that
// library is reported as a try-lock, which adds no lock-order edge into the mutex (so Qt's own
// order makes no cycle) and still counts as the acquire and release it is.
struct sRange {
    uintptr_t begin = 0, end = 0;
};
sRange const& QtNetworkCode()
{
    static sRange range;
    static std::once_flag once;
    std::call_once(once, [] {
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void*) {
                if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libQt5Network.so"))
                    return 0;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    ElfW(Phdr) const& h = info->dlpi_phdr[i];
                    if (h.p_type != PT_LOAD || !(h.p_flags & PF_X))
                        continue;
                    uintptr_t const b = info->dlpi_addr + h.p_vaddr;
                    if (!range.begin || b < range.begin)
                        range.begin = b;
                    range.end = std::max<uintptr_t>(range.end, b + h.p_memsz);
                }
                return 1;
            },
            nullptr);
    });
    return range;
}
bool FromQtNetwork(void* caller)
{
    sRange const& r = QtNetworkCode();
    auto const a = reinterpret_cast<uintptr_t>(caller);
    return a >= r.begin && a < r.end;
}

// QWaitCondition::wait(QMutex*, unsigned long) may call the QDeadlineTimer overload through the
// linker on another build of Qt; only the outer call is reported.
thread_local int tWaitDepth = 0;

} // namespace

// ----------------------------------------------------------------------------------------
// QMutex: lock, try-lock, unlock and destruction, reported as a mutex, so that the sanitizer
// also checks the order in which locks are taken.

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static auto const real = Real<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    if (!Sanitized())
        return real(this);
    unsigned const kind = Kind(this) | (FromQtNetwork(__builtin_return_address(0)) ? __tsan_mutex_try_lock : 0);
    __tsan_mutex_pre_lock(this, kind);
    real(this);
    __tsan_mutex_post_lock(this, kind, 0);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static auto const real = Real<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    if (!Sanitized())
        return real(this, timeout);
    unsigned const kind = Kind(this) | __tsan_mutex_try_lock;
    __tsan_mutex_pre_lock(this, kind);
    bool const locked = real(this, timeout);
    __tsan_mutex_post_lock(this, locked ? kind : kind | __tsan_mutex_try_lock_failed, 0);
    return locked;
}

void QMutex::unlock() noexcept
{
    static auto const real = Real<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    if (!Sanitized())
        return real(this);
    __tsan_mutex_pre_unlock(this, 0);
    real(this);
    __tsan_mutex_post_unlock(this, 0);
}

// A mutex in memory that is used again (on the stack, in a pool) must not keep the state of
// the one before; destroying a mutex that another thread still holds is reported.
QMutex::~QMutex()
{
    static auto const real = Real<void (*)(QMutex*)>("_ZN6QMutexD2Ev");
    if (Sanitized())
        __tsan_mutex_destroy(this, 0);
    real(this);
}

// ----------------------------------------------------------------------------------------
// QBasicMutex: code compiled against Qt's headers takes and releases a QBasicMutex inline with
// atomic operations, which the sanitizer sees; only the contended path goes into Qt. There the
// lock is handed over by the futex, so it is reported as the acquire and release that it is.

void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static auto const real = Real<void (*)(QBasicMutex*)>("_ZN11QBasicMutex12lockInternalEv");
    real(this);
    if (Sanitized())
        __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static auto const real = Real<bool (*)(QBasicMutex*, int)>("_ZN11QBasicMutex12lockInternalEi");
    bool const locked = real(this, timeout);
    if (locked && Sanitized())
        __tsan_acquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    static auto const real = Real<void (*)(QBasicMutex*)>("_ZN11QBasicMutex14unlockInternalEv");
    if (Sanitized())
        __tsan_release(this);
    real(this);
}

// ----------------------------------------------------------------------------------------
// QWaitCondition::wait releases the mutex and takes it again inside Qt. (Qt refuses to wait on
// a recursive mutex and releases nothing then.)

bool QWaitCondition::wait(QMutex* mutex, QDeadlineTimer deadline)
{
    static auto const real =
        Real<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    if (!Sanitized() || !mutex || mutex->isRecursive() || tWaitDepth > 0)
        return real(this, mutex, deadline);
    ++tWaitDepth;
    AnnotateUnlock(mutex);
    bool const woken = real(this, mutex, deadline);
    AnnotateLock(mutex, 0);
    --tWaitDepth;
    return woken;
}

bool QWaitCondition::wait(QMutex* mutex, unsigned long time)
{
    static auto const real = Real<bool (*)(QWaitCondition*, QMutex*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    if (!Sanitized() || !mutex || mutex->isRecursive() || tWaitDepth > 0)
        return real(this, mutex, time);
    ++tWaitDepth;
    AnnotateUnlock(mutex);
    bool const woken = real(this, mutex, time);
    AnnotateLock(mutex, 0);
    --tWaitDepth;
    return woken;
}

// ----------------------------------------------------------------------------------------
// Events. An event posted to another thread (a queued signal, an invokeMethod, a deleteLater, a
// quit) is handed over in a list under a mutex inside Qt; then the poster wakes the receiving
// thread's GLib context, if it has one yet. The receiving thread takes up the edges meant for
// it as each event is delivered (Qt's event-notify callback, called for every event on every
// thread). What the posting side reports, before the event is in the list:
// - a post from outside Qt (invokeMethod, deleteLater, postEvent, quit): a release to the
//   receiving object's thread;
// - a signal: Qt posts it to the receivers it finds, unseen, so the emitting thread releases on
//   an edge of its own and counts itself as emitting. A queued call delivered meanwhile may
//   come from any thread that is emitting at that moment; the receiver takes up each of those.
//   Once the emission is over, its wake-up of the receiving context stands in for it; a post
//   to a thread that has no event dispatcher yet wakes nothing, so a thread takes up every
//   emission before its first event.
// The context's eventfd is made by the receiving thread and written by the posters: its making
// is reported to them, and its closing comes after every wake-up.

extern "C" {
typedef struct _GMainContext GMainContext;
GMainContext* g_main_context_new();
GMainContext* g_main_context_default();
GMainContext* g_main_context_get_thread_default();
void g_main_context_wakeup(GMainContext* context);
void g_main_context_unref(GMainContext* context);
}

namespace {

// One context, two edges: its wake-ups, and its making. A thread: the posts to it.
void* Woken(GMainContext* context) { return context; }
void* Made(GMainContext* context) { return reinterpret_cast<char*>(context) + 1; }
void* PostedTo(QThread* thread) { return reinterpret_cast<char*>(thread) + 1; }

// The emitting threads, each by a small number of its own (threads beyond the table are not
// followed, and a report may then show).
constexpr int kMaxThreads = 4096;
std::atomic<int> gThreadsNumbered{0};
std::atomic<int> gEmitting[kMaxThreads];
char gEmitted[kMaxThreads];
char gEmittedEver;
thread_local int tThreadNumber = -1;

int ThisThreadNumber()
{
    if (tThreadNumber < 0)
        tThreadNumber = gThreadsNumbered.fetch_add(1);
    return tThreadNumber < kMaxThreads ? tThreadNumber : -1;
}

class cEmission
{
public:
    cEmission() : mNumber(Sanitized() ? ThisThreadNumber() : -1)
    {
        if (mNumber < 0)
            return;
        __tsan_release(&gEmitted[mNumber]);
        __tsan_release(&gEmittedEver);
        gEmitting[mNumber].fetch_add(1);
    }
    ~cEmission()
    {
        if (mNumber >= 0)
            gEmitting[mNumber].fetch_sub(1);
    }

private:
    int mNumber;
};

void ReportPostTo(QObject const* receiver)
{
    if (receiver && Sanitized())
        if (QThread* const thread = receiver->thread())
            __tsan_release(PostedTo(thread));
}

thread_local bool tSeenEvent = false;

bool OnEvent(void** data)
{
    // A post made before the thread's event dispatcher was there woke nothing; the thread's first
    // event comes after the dispatcher and so after every such post.
    if (!tSeenEvent) {
        tSeenEvent = true;
        __tsan_acquire(&gEmittedEver);
    }
    // The emitters first: one found done has released its wake-up before it was done.
    if (static_cast<QEvent const*>(data[1])->type() == QEvent::MetaCall) {
        int const numbered = std::min(gThreadsNumbered.load(), kMaxThreads);
        for (int i = 0; i < numbered; ++i)
            if (gEmitting[i].load() > 0)
                __tsan_acquire(&gEmitted[i]);
    }
    // The main thread's context is GLib's global default, for which the thread default is null.
    static auto const threadDefault = Real<GMainContext* (*)()>("g_main_context_get_thread_default");
    static auto const globalDefault = Real<GMainContext* (*)()>("g_main_context_default");
    GMainContext* const context = threadDefault();
    __tsan_acquire(Woken(context ? context : globalDefault()));
    __tsan_acquire(PostedTo(QThread::currentThread()));
    return false;   // Qt delivers the event as ever
}

__attribute__((constructor)) void WatchEvents()
{
    if (Sanitized())
        QInternal::registerCallback(QInternal::EventNotifyCallback, &OnEvent);
}

} // namespace

void QMetaObject::activate(QObject* sender, int signalIndex, void** arguments)
{
    static auto const real = Real<void (*)(QObject*, int, void**)>("_ZN11QMetaObject8activateEP7QObjectiPPv");
    cEmission emission;
    real(sender, signalIndex, arguments);
}

void QMetaObject::activate(QObject* sender, QMetaObject const* meta, int localSignalIndex, void** arguments)
{
    static auto const real =
        Real<void (*)(QObject*, QMetaObject const*, int, void**)>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    cEmission emission;
    real(sender, meta, localSignalIndex, arguments);
}

void QMetaObject::activate(QObject* sender, int signalOffset, int localSignalIndex, void** arguments)
{
    static auto const real = Real<void (*)(QObject*, int, int, void**)>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    cEmission emission;
    real(sender, signalOffset, localSignalIndex, arguments);
}

extern "C" GMainContext* g_main_context_new()
{
    static auto const real = Real<GMainContext* (*)()>("g_main_context_new");
    GMainContext* const context = real();
    if (context && Sanitized())
        __tsan_release(Made(context));
    return context;
}

extern "C" GMainContext* g_main_context_default()
{
    static auto const real = Real<GMainContext* (*)()>("g_main_context_default");
    GMainContext* const context = real();
    if (context && Sanitized())
        __tsan_release(Made(context));
    return context;
}

// Released before the wake-up for the events, and after it for the eventfd's closing.
extern "C" void g_main_context_wakeup(GMainContext* context)
{
    static auto const real = Real<void (*)(GMainContext*)>("g_main_context_wakeup");
    if (!context || !Sanitized())
        return real(context);
    __tsan_acquire(Made(context));
    __tsan_release(Woken(context));
    real(context);
    __tsan_release(Woken(context));
}

extern "C" void g_main_context_unref(GMainContext* context)
{
    static auto const real = Real<void (*)(GMainContext*)>("g_main_context_unref");
    if (context && Sanitized())
        __tsan_acquire(Woken(context));
    real(context);
}

bool QMetaObject::invokeMethod(QObject* object, char const* member, Qt::ConnectionType type, QGenericReturnArgument ret,
                               QGenericArgument a0, QGenericArgument a1, QGenericArgument a2, QGenericArgument a3,
                               QGenericArgument a4, QGenericArgument a5, QGenericArgument a6, QGenericArgument a7,
                               QGenericArgument a8, QGenericArgument a9)
{
    static auto const real =
        Real<bool (*)(QObject*, char const*, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
                      QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                      QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument)>(
            "_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
    ReportPostTo(object);
    return real(object, member, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type, void* ret)
{
    static auto const real = Real<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    ReportPostTo(object);
    return real(object, slot, type, ret);
}

void QObject::deleteLater()
{
    static auto const real = Real<void (*)(QObject*)>("_ZN7QObject11deleteLaterEv");
    ReportPostTo(this);
    real(this);
}

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    static auto const real = Real<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    ReportPostTo(receiver);
    real(receiver, event, priority);
}

// A quit reaches the thread's event loop as a flag under Qt's mutex and a wake-up; what the
// thread then deletes or finishes comes after it.
void QThread::exit(int returnCode)
{
    static auto const real = Real<void (*)(QThread*, int)>("_ZN7QThread4exitEi");
    if (Sanitized())
        __tsan_release(PostedTo(this));
    real(this, returnCode);
}

void QThread::quit()
{
    static auto const real = Real<void (*)(QThread*)>("_ZN7QThread4quitEv");
    if (Sanitized())
        __tsan_release(PostedTo(this));
    real(this);
}

// ----------------------------------------------------------------------------------------
// QThread: Qt's threads are detached, and wait(), isFinished() and isRunning() learn of the
// end under a QMutex inside Qt, so nothing the thread did is known to come before them (only a
// wait that blocks is woken through a pthread condition the sanitizer sees). isRunning() is
// false, and isFinished() true, as soon as the thread is in Qt's clean-up, which still deletes
// the thread's deleteLater() objects and wakes the QThread's own wait condition. So the end is
// reported from the thread itself after all of that: a thread_local's destructor, which runs as
// the thread exits. A call from another thread that reports the end waits for that moment (it
// is microseconds away) and takes the edge up.

namespace {

// One run of a QThread. Owned by the QThread (a dynamic property) and by the thread while it
// ends. Its flags are atomics of this uninstrumented library, so they add no edge of their own.
struct sThreadEnd {
    QThread* thread;
    std::atomic<bool> started{false};   // the thread runs (and so will end)
    std::atomic<bool> ended{false};     // and has reported its end
    std::atomic<int> owners{1};
    void Unref()
    {
        if (owners.fetch_sub(1) == 1)
            delete this;
    }
};

char const kEndProperty[] = "_zrx_tsan_end";

sThreadEnd* EndOf(QObject const* thread)
{
    return static_cast<sThreadEnd*>(thread->property(kEndProperty).value<void*>());
}

struct sEndReporter {
    sThreadEnd* end = nullptr;
    ~sEndReporter()
    {
        if (!end)
            return;
        __tsan_release(end->thread);
        end->ended.store(true);
        end->Unref();
    }
};
thread_local sEndReporter tEndReporter;

void TakeUpEnd(QThread const* thread)
{
    if (!Sanitized())
        return;
    sThreadEnd* const end = EndOf(thread);
    if (end && QThread::currentThread() != thread) {
        // Bounded, in case the thread was ended from outside before its thread_locals went.
        auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (end->started.load() && !end->ended.load() && std::chrono::steady_clock::now() < giveUp)
            sched_yield();
    }
    __tsan_acquire(const_cast<QThread*>(thread));
}

} // namespace

void QThread::start(Priority priority)
{
    static auto const real = Real<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    if (Sanitized() && !isRunning()) {
        sThreadEnd* const previous = EndOf(this);
        auto* end = new sThreadEnd{this};
        setProperty(kEndProperty, QVariant::fromValue(static_cast<void*>(end)));
        if (previous) {
            previous->Unref();
        } else {
            // On the thread, as it starts and as it ends.
            connect(this, &QThread::started, this, [this] { EndOf(this)->started.store(true); },
                    Qt::DirectConnection);
            connect(this, &QThread::finished, this, [this] {
                sThreadEnd* const current = EndOf(this);
                current->owners.fetch_add(1);
                if (tEndReporter.end)
                    tEndReporter.end->Unref();
                tEndReporter.end = current;
            }, Qt::DirectConnection);
            connect(this, &QObject::destroyed, [](QObject* o) { EndOf(o)->Unref(); });
        }
    }
    real(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static auto const real = Real<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    bool const ended = real(this, deadline);
    if (ended)
        TakeUpEnd(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static auto const real = Real<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    bool const ended = real(this, time);
    if (ended)
        TakeUpEnd(this);
    return ended;
}

bool QThread::isFinished() const
{
    static auto const real = Real<bool (*)(QThread const*)>("_ZNK7QThread10isFinishedEv");
    bool const ended = real(this);
    if (ended)
        TakeUpEnd(this);
    return ended;
}

bool QThread::isRunning() const
{
    static auto const real = Real<bool (*)(QThread const*)>("_ZNK7QThread9isRunningEv");
    bool const running = real(this);
    if (!running)
        TakeUpEnd(this);
    return running;
}
