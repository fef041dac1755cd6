// Qt Quick Test runner for the QML tests (every tst_*.qml of this folder is one CTest case).
//
// Before the tests load, the runner registers the library's QML types and image provider (and
// the application's meta types and enumerations, as the program does) and
// starts the network framework as the program runs it: the registry router with its system
// builder, the message-poll thread and the 20 ms action tick. Drivers made in QML therefore
// get real network objects, ticked and served on the message-poll thread, and their signals
// reach QML queued on the GUI thread, as in the program.
//
// QML tests reach the framework through the context property "testNet":
//   testNet.create(name[, parameters])     registers a test network object (methods 4096...)
//   testNet.link(source, sourceMethod, destination, destinationMethod[, bidirect, sync])
//                                          links two local objects and waits until it is made
//   testNet.received(name, method)         numbers the test object received on a method (a
//   testNet.count / last (name, method)    one-byte message gives the byte, a longer one its
//   testNet.clear(name)                    first big-endian word)
//   testNet.sendByte / sendWord (name, method, value), sendBytes(name, method, [bytes])
//                                          sends from the test object to everything linked to
//                                          that method of it
//   testNet.waitTicks(n)                   blocks until n more action ticks have run and their
//                                          messages were delivered; false on time-out
//   testNet.inOneTick(function)            runs the function with ticks held off, so the next
//                                          tick sees all it changed at once
//   testNet.isRegistered(name), destroy(name), tickCount(), isGuiThread()
//   testNet.errorCount(text), clearErrors()  error entries logged (they are also printed)
// Typical use:
//   QtBooleanSwitchDriver { id: sw; netObjectName: "QML Switch" }
//   testNet.create("Peer"); testNet.link("QML Switch", 4096, "Peer", 4096, true)  // both ways
//   sw.value = true; verify(testNet.waitTicks(1)); compare(testNet.last("Peer", 4096), 1)
//   testNet.sendByte("Peer", 4096, 0) ... tryCompare(sw, "value", false)
// The picker popup's tests reach a C++ page backend's side of a picker through the QML type
// TestPickerOwner of the module "TestPickers" 1.0 (QmlTestPickerOwner.h).
// Test objects live until the end of the run: give each test its own names. waitTicks blocks
// the GUI thread, so values that come back to QML need tryCompare after it. A driver's property
// can read a new value before its queued notification has arrived: wait on a SignalSpy's count
// when the signal matters.
//
// Windows: on the offscreen platform there is no OpenGL, and the set-up selects the software
// scene graph (mouse and key tests work; items that draw their own
// geometry nodes render only with OpenGL: run the runner under xvfb-run for those).
#include "LogCapture.h"
#include "QmlTestNet.h"
#include "QmlTestPickerOwner.h"
#include "QmlTestRecallScope.h"
#include "SanitizerDefaults.h"
#include "TWNet/Core/ActionTick.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include "QtGUIComponents/QtGUIComponentsRegistration.h"
#include "QtGUIComponents/GuiSingletons.h"
#include "SystemManager/MessageTexts.h"
#include "SystemManager/SystemManagerRegistration.h"

class cQmlTestSetup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        RegisterMetaTypes();   // the library's QML types and the application's enumerations
        qmlRegisterType<cQmlTestPickerOwner>("TestPickers", 1, 0, "TestPickerOwner");
        qmlRegisterType<cQmlTestRecallScope>("TestRecallScope", 1, 0, "TestRecallScope");
        qmlRegisterType<cMessageTexts>("TestMessageTexts", 1, 0, "MessageTexts");   // the real text checks
        // Fonts with their metrics, UI settings, theme; the software scene graph offscreen.
        QtGUIComponents::CreateGuiSingletons();
        mLog = new cLogCapture;
        InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
        mSyscall = new cSyscallThread;
        {
            cSyscallMessagesPollLocker lock;
            mTick = new cActionTickDriver(nullptr);
        }
        mTestNet = new cQmlTestNet(mLog);
        mTick->StartTimer();
        mSyscall->StartSyscall();
        SyscallSetStartTicks(true);
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        QtGUIComponents::InstallInEngine(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testNet"), mTestNet);
    }
    // After the engine (and every driver QML made) is gone: shut down in the reverse order.
    void cleanupTestCase()
    {
        SyscallSetStartTicks(false);
        delete mTick;
        delete mTestNet;
        delete mSyscall;
        UninitialiseSyscall();
        delete mLog;
    }

private:
    cLogCapture* mLog = nullptr;
    cSyscallThread* mSyscall = nullptr;
    cActionTickDriver* mTick = nullptr;
    cQmlTestNet* mTestNet = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(zrx_qml, cQmlTestSetup)

#include "main.moc"
