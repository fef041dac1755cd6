#pragma once
// The whole application in one test process, as the program brings it up: the application
// core (cAppCoreFixture), the GUI singletons, the QML types and the main window's QML loaded
// from the program's resources by an engine prepared as the program prepares it. Tests drive
// the window like a user: they find items by objectName, click them with the mouse at their
// centres, type into them with the keyboard, wait for what the window shows and take
// screenshots ($ZRX_SCREENSHOT_DIR, default <build>/screenshots) for a person to look at.
//
// Every case runs in a process of its own, in a namespace with a temporary folder (TMPDIR) of
// its own (the test runner's), so that the offline unit's single-instance lock of one case
// never meets that of a case running at the same time; helper programs inherit the folder.
#include "AppCoreFixture.h"
#include "BuilderWait.h"
#include "HelperProcess.h"
#include "UnitPeer.h"

#include "QtGUIComponents/BasicSwitchImageFactory.h"
#include "SystemManager/ApplicationCore.h"
#include "QtGUIComponents/Common/ThemeColours.h"
#include "QtGUIComponents/GuiSingletons.h"
#include "QtGUIComponents/QtGUIComponentsRegistration.h"
#include "QtGUIComponents/Widgets/DrawingUtility.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QImage>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>
#include <QtTest/QTest>
#include <cstdlib>
#include <functional>
#include <memory>

class cE2EMainWindow : public cAppCoreFixture, protected cUnitPeer
{
protected:
    static constexpr int UI_WAIT_MS = nTestEvents::UI_WAIT_MS;

    void SetUp() override
    {
        // Before anything asks for the temporary folder (the temporary home lives in it).
        // Both style and platform as the program chooses them.
        cApplicationCore::SetProgramStyle();
        cApplicationCore::SetProgramFont();
        RegisterMetaTypes();
        QtGUIComponents::CreateGuiSingletons(1.0f);
        cAppCoreFixture::SetUp();
        gProjectSwitchImageFactory = new cBasicSwitchImageFactory;
        gDrawingUtility = new cDrawingUtility;
        QCoreApplication::instance()->installEventFilter(mSystemManager.get());

        mEngine = std::make_unique<QQmlApplicationEngine>();
        QObject::connect(mEngine.get(), &QQmlApplicationEngine::warnings, [this](QList<QQmlError> const& list) {
            for (QQmlError const& e : list)
                mWarnings << e.toString();
        });
        PrepareQmlEngine(*mEngine, SM());
        mEngine->load(QUrl(QStringLiteral("qrc:/main.qml")));
        ASSERT_FALSE(mEngine->rootObjects().isEmpty()) << mWarnings.join('\n').toStdString();
        // The main window comes after the splash; the splash (modal) must be gone before a
        // click can reach the main window.
        ASSERT_TRUE(WaitFor([this] { return (mWindow = FindMainWindow()) && mWindow->isExposed() && !SplashShown(); },
                            10000))
            << "the main window did not come up";
    }

    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            ReleaseUnitPeer();
        }
        if (mSystemManager) {
            mSystemManager->disconnectFromUnit();
            WaitFor([this] { return mSystemManager->ConnectionState() == cSystemManager::NOT_CONNECTED; }, UI_WAIT_MS);
            QCoreApplication::instance()->removeEventFilter(mSystemManager.get());
        }
        // The program's order: theme, discovery, engine, then the core.
        if (cThemeColours* theme = gThemeColours) {
            gThemeColours = nullptr;
            theme->deleteLater();
        }
        mFramework.StopDiscovery();
        mWindow = nullptr;
        mEngine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cAppCoreFixture::TearDown();
    }

    // ---- finding

    QQuickWindow* Window() const { return mWindow; }

    static QQuickWindow* FindMainWindow()
    {
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->objectName() == QLatin1String("mainWindow") && w->isVisible())
                return qobject_cast<QQuickWindow*>(w);
        }
        return nullptr;
    }
    static bool SplashShown()
    {
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible() && w->objectName() != QLatin1String("mainWindow") && w->modality() != Qt::NonModal)
                return true;
        }
        return false;
    }

    // The first object of that name in the window: through both the object tree and the
    // item tree (views and repeaters parent their delegates in the item tree only), and
    // through popups' content. A visible one is preferred to a hidden one of the same name.
    QObject* Find(QString const& name) const { return FindNamed(mWindow, name); }
    // The first object under root (searched as above) for which the test holds.
    // (E2EFind.cpp: built optimised, as it walks thousands of items on each look of a wait.)
    static QObject* FindIn(QObject* root, std::function<bool(QObject*)> const& test);
    // The first object of that name under root.
    static QObject* FindNamed(QObject* root, QString const& name);
    // Whether something shown under the named object reads exactly that text.
    bool ShowsText(QString const& name, QString const& text) const
    {
        return Shown(FindIn(Find(name), [&](QObject* o) { return o->property("text").toString() == text; }));
    }
    QQuickItem* Item(QString const& name) const { return qobject_cast<QQuickItem*>(Find(name)); }
    // The first item of that name under root (searched as above).
    static QQuickItem* In(QObject* root, QString const& name)
    {
        return qobject_cast<QQuickItem*>(FindNamed(root, name));
    }
    // The first item under root whose QML type is that one (its class name holds it) and for
    // which also holds.
    static QQuickItem* ItemOfType(QObject* root, char const* type, std::function<bool(QObject*)> const& also = {})
    {
        return qobject_cast<QQuickItem*>(FindIn(root, [&](QObject* o) {
            return QString::fromLatin1(o->metaObject()->className()).contains(QLatin1String(type)) &&
                   (!also || also(o));
        }));
    }

    // Whether the user sees it: an item visible all the way up, a popup open.
    static bool Shown(QObject* o)
    {
        if (!o)
            return false;
        if (auto* item = qobject_cast<QQuickItem*>(o))
            return item->isVisible() && item->window() != nullptr && item->opacity() > 0;
        QVariant const opened = o->property("opened");
        if (opened.isValid())
            return opened.toBool();
        return o->property("visible").toBool();
    }
    bool Shown(QString const& name) const { return Shown(Find(name)); }
    QString Text(QString const& name) const
    {
        QObject* o = Find(name);
        return o ? o->property("text").toString() : QString();
    }
    // The main dialog's text once it is shown; closes it with its button.
    QString TakeMainDialog(int ms = 15000)
    {
        if (!WaitShown("mainDialog", ms))
            return QStringLiteral("<no main dialog>");
        QString const text = Text("mainDialogText");
        EXPECT_TRUE(Click("mainDialogOkButton"));
        EXPECT_TRUE(WaitGone("mainDialog", UI_WAIT_MS));
        return text;
    }
    bool WaitShown(QString const& name, int ms = UI_WAIT_MS) const
    {
        return WaitFor([&] { return Shown(name); }, ms);
    }
    bool WaitGone(QString const& name, int ms = UI_WAIT_MS) const
    {
        return WaitFor([&] { return !Shown(name); }, ms);
    }

    // ---- input

    // Clicks the item's centre with the left button once it is shown and enabled; false
    // when it never was.
    bool Click(QString const& name, int ms = UI_WAIT_MS)
    {
        QQuickItem* item = nullptr;
        bool const ready = WaitFor(
            [&] {
                item = Item(name);
                return item && Shown(item) && item->isEnabled();
            },
            ms);
        if (!ready)
            return false;
        QPointF const centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
        return true;
    }
    // Clicks a value field and types the text into it, Return to finish; the field's text
    // afterwards into shown. False when the field never took the focus.
    // Picks the entry of a BrindletComboBox by its text, as a user does; true once the
    // drop-down shows it.
    bool ChooseInComboBox(QString const& combo, QString const& text)
    {
        if (!Click(combo))
            return false;
        QObject* list = Find(combo)->property("popup").value<QObject*>();
        if (!WaitFor([&] { return Shown(list); }, UI_WAIT_MS))
            return false;
        auto* entry = qobject_cast<QQuickItem*>(
            FindIn(list, [&](QObject* o) { return o->property("text").toString() == text && Shown(o); }));
        return ClickItem(entry) && WaitFor([&] { return !Shown(list); }, UI_WAIT_MS) &&
               Find(combo)->property("button").value<QObject*>()->property("text").toString() == text;
    }
    bool TypeValue(QString const& name, QString const& text, QString* shown = nullptr)
    {
        if (!Click(name))
            return false;
        auto* input = Find(name)->property("input").value<QQuickItem*>();
        if (!input || !WaitFor([input] { return input->hasActiveFocus(); }, UI_WAIT_MS))
            return false;
        QMetaObject::invokeMethod(input, "selectAll");
        QTest::keyClick(Window(), Qt::Key_Delete);
        for (QChar const c : text)
            QTest::keyClick(Window(), c.toLatin1());
        QTest::keyClick(Window(), Qt::Key_Return);
        QCoreApplication::processEvents();
        if (shown)
            *shown = input->property("text").toString();
        return true;
    }
    bool ClickItem(QQuickItem* item, QPointF at) { return ClickItem(item, &at); }
    // Clicks the item at a point of its own, its centre when none is given; false when the item
    // is not shown.
    bool ClickItem(QQuickItem* item, QPointF const* at = nullptr)
    {
        if (!item || !Shown(item))
            return false;
        QPointF const local = at ? *at : QPointF(item->width() / 2, item->height() / 2);
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(local).toPoint());
        QCoreApplication::processEvents();
        return true;
    }
    // Drags the item from its centre by dy pixels with the left button held, in ten moves (each
    // says that the button is down, as a hand's moves do).
    void DragItem(QQuickItem* item, int dy)
    {
        QPoint const from = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(mWindow, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 10; ++step) {
            QPoint const at = from + QPoint(0, dy * step / 10);
            QMouseEvent move(QEvent::MouseMove, at, mWindow->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(mWindow, &move);
        }
        QTest::mouseRelease(mWindow, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, dy));
        QCoreApplication::processEvents();
    }
    // Presses (down) or releases the left button on the item's centre in the given window, as
    // a key held with the mouse; false when the item is not shown.
    bool PressKey(QQuickWindow* window, QQuickItem* key, bool down)
    {
        if (!key || !Shown(key))
            return false;
        QPoint const at = key->mapToScene(QPointF(key->width() / 2, key->height() / 2)).toPoint();
        if (down)
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        return true;
    }
    // Clicks the field, selects what it holds and types the text over it.
    bool Type(QString const& name, QString const& text)
    {
        if (!Click(name))
            return false;
        QQuickItem* item = Item(name);
        if (!WaitFor([&] { return item->hasActiveFocus(); }, UI_WAIT_MS))
            return false;
        QMetaObject::invokeMethod(item, "selectAll");
        QTest::keyClick(item->window(), Qt::Key_Delete);
        for (QChar const c : text)   // the window has no string helper: one key at a time
            QTest::keyClick(item->window(), c.toLatin1());
        QCoreApplication::processEvents();
        return item->property("text").toString() == text;
    }

    // ---- Qt's own file dialog, a window of its own above the main window

    static QFileDialog* ShownFileDialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    bool WaitFileDialog(int ms = 10000) const { return WaitFor([] { return ShownFileDialog() != nullptr; }, ms); }
    // Types the path into the shown dialog's name field and clicks its Save or Open button, as
    // a user does; true once the dialog has gone. The field's completions pop up while typing
    // (at once when the folder is known already), and a click while they are up only closes
    // them: they are closed first, as a user would.
    bool ChooseInFileDialog(QString const& path)
    {
        QFileDialog* dialog = ShownFileDialog();
        auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name)
            return false;
        name->selectAll();
        QTest::keyClicks(name, path);
        QPushButton* go = FileDialogButton(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                            : QDialogButtonBox::Open);
        QWidget* completions = name->completer() ? name->completer()->popup() : nullptr;
        for (int attempt = 0; attempt < 3 && ShownFileDialog() != nullptr; ++attempt) {
            WaitFor([] { return false; }, 200);
            if (completions && completions->isVisible())
                QTest::keyClick(completions, Qt::Key_Escape);
            if (!go || !go->isEnabled() || name->text() != path)
                return false;
            QTest::mouseClick(go, Qt::LeftButton);
            WaitFor([] { return ShownFileDialog() == nullptr; }, 1000);
        }
        return ShownFileDialog() == nullptr;
    }
    bool CancelFileDialog()
    {
        QPushButton* cancel = FileDialogButton(QDialogButtonBox::Cancel);
        if (!cancel)
            return false;
        QTest::mouseClick(cancel, Qt::LeftButton);
        return WaitFor([] { return ShownFileDialog() == nullptr; }, UI_WAIT_MS);
    }
    // A button of the shown dialog's button box, or null.
    static QPushButton* FileDialogButton(QDialogButtonBox::StandardButton which)
    {
        QFileDialog* dialog = ShownFileDialog();
        auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
        return buttons ? buttons->button(which) : nullptr;
    }

    // ---- an offline unit

    // Runs an offline unit from the connect page ("runOfflineZRX64Button", ...32..., ...16...)
    // and waits until the unit page shows with the connection complete; false (with the
    // connection texts traced) when it never did. Several 64-channel units coming up at once on
    // a loaded machine take well over a minute each.
    bool RunOffline(QString const& button, int ms = 150000)
    {
        if (!WaitShown(QStringLiteral("connectPage")) || !Click(button))
            return false;
        bool const connected = WaitFor(
            [&] {
                return SM().ConnectionState() == cSystemManager::CONNECTED && !SM().isBusy() &&
                       Shown(QStringLiteral("unitStatusPage"));
            },
            ms);
        if (!connected)
            ADD_FAILURE() << "not connected: " << Text(QStringLiteral("statusBarConnectionText")).toStdString();
        return connected && WaitGone(QStringLiteral("busyOverlay"), UI_WAIT_MS);
    }

    // ---- the unit's own objects

    // A hub of the test's own on a unit object, which the unit informs of every value it takes;
    // returned once the links it asked for are made.
    cParamHub* Mirror(char const* object, UWORD parameters)
    {
        cParamHub* const hub = cUnitPeer::Mirror(object, parameters);
        WaitForBuilder();
        return hub;
    }
    static bool WaitForBuilder(int ms = 60000)
    {
        return nTestEvents::WaitForBuilder(ms);
    }

    // ---- the Controllers tab

    // From a connected unit: the Controllers tab, its RP6 list and the list's first slot selected.
    bool SelectFirstRP6Slot()
    {
        return Click(QStringLiteral("tabConfigure")) && Click(QStringLiteral("configureTabControllers")) &&
               WaitShown(QStringLiteral("ipControllersPage")) && Click(QStringLiteral("ipcTabRP6")) &&
               WaitShown(QStringLiteral("ipcSlotList")) && Click(QStringLiteral("ipcSlotRow0"));
    }

    // ---- the Channels page

    // Runs the offline unit (its button on the connect page) and opens the Channels page.
    bool OpenChannelsPage(QString const& unitButton = QStringLiteral("runOfflineZRX64Button"))
    {
        return RunOffline(unitButton) && Click(QStringLiteral("tabChannels")) &&
               WaitShown(QStringLiteral("channelsPage"));
    }
    enum eChannelTab { INPUTS_TAB = 0, ZONES_TAB = 1, GROUPS_TAB = 2 };
    // Clicks the page's tab and waits for its form.
    bool OpenChannelTab(eChannelTab tab)
    {
        static char const* const forms[] = {"inputsForm", "zonesForm", "groupsForm"};
        return Click(QStringLiteral("channelTab%1").arg(int(tab))) && WaitShown(QLatin1String(forms[tab]));
    }
    // On the Inputs tab: clicks the named box of the list's row once the row has linked, and
    // waits for the selected input's form.
    bool SelectInputBox(int entry, QString const& box)
    {
        QQuickItem* row = nullptr;
        if (!WaitFor([&] {
                row = Item(QStringLiteral("inputRow%1").arg(entry));
                return row && row->property("linked").toBool();
            }, 30000))
            return false;
        return ClickItem(In(row, box)) && WaitShown(QStringLiteral("selectedInputForm"));
    }
    // On the Zones tab: clicks box k (0 the name .. 12 the outputs) of the list's strip once
    // its zone has linked, and waits for the selected zone's form.
    bool SelectZoneBox(int entry, int box)
    {
        QQuickItem* strip = nullptr;
        if (!WaitFor(
                [&] {
                    strip = Item(QStringLiteral("zoneStrip%1").arg(entry));
                    return strip && Shown(strip) && strip->property("linked").toBool();
                },
                30000))
            return false;
        QVariant x;
        QMetaObject::invokeMethod(strip, "boxX", Q_RETURN_ARG(QVariant, x), Q_ARG(QVariant, box));
        qreal const width = strip->property("boxWidths").toList().value(box).toReal();
        QPointF const centre(x.toReal() + width / 2, strip->height() / 2);
        return width > 0 && ClickItem(strip, &centre) && WaitShown(QStringLiteral("selectedZoneForm"));
    }
    // The offline ZRX-64's Channels page on its zones, the zone's strip selected on its name
    // box, then the selected zone's tab of that title index.
    bool OpenZoneTab(int zone, int title)
    {
        return OpenChannelsPage() && OpenChannelTab(ZONES_TAB) && SelectZoneBox(zone, 0) &&
               Click(QStringLiteral("zoneTitle%1").arg(title));
    }
    // The OK of the confirmation the shown picker asks for, the pointer moved over it first (the
    // buttons take a click that follows a hover).
    bool ConfirmInPicker()
    {
        QQuickItem* ok = nullptr;
        if (!WaitFor([&] { return Shown(ok = In(Find(QStringLiteral("confirmButtons")), QStringLiteral("okButton"))); },
                     5000))
            return false;
        QTest::mouseMove(ok->window(), ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
        return ClickItem(ok);
    }

    // ---- helper programs beside the window

    // Waits, running this copy's event loop only, for a line of the helper that matches.
    static QString WaitLine(cHelperProcess& helper, QString const& pattern, int ms)
    {
        QRegularExpression const re(pattern);
        QString found;
        WaitFor(
            [&] {
                for (QString const& line : helper.Lines()) {
                    if (re.match(line).hasMatch()) {
                        found = line;
                        return true;
                    }
                }
                return false;
            },
            ms);
        return found;
    }

    // ---- screenshots

    static QString ScreenshotDir()
    {
        QByteArray const env = qgetenv("ZRX_SCREENSHOT_DIR");
        QString const dir = env.isEmpty()
                                ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots")
                                : QString::fromLocal8Bit(env);
        QDir().mkpath(dir);
        return QDir(dir).absolutePath();
    }
    // The screenshots are written with zlib's fastest level: the cases take nearly two hundred,
    // and writing them at the default level took 2.5 % of the cases' core time.
    static constexpr int SCREENSHOT_QUALITY = 80;
    // Saves the window as <dir>/<name>.png; returns the image (null when nothing was grabbed).
    QImage Screenshot(QString const& name) { return GrabAndSave(mWindow, name, 100); }
    // Saves another window of the application (a front panel, a simulator) as <dir>/<name>.png;
    // a window that grabs nothing fails the case.
    void SaveWindow(QQuickWindow* window, QString const& name)
    {
        EXPECT_FALSE(GrabAndSave(window, name, 200).isNull());
    }
    // The window as it shows once the scene has settled for that long after the last change,
    // saved as <dir>/<name>.png unless nothing was grabbed.
    QImage GrabAndSave(QQuickWindow* window, QString const& name, int settleMs)
    {
        WaitFor([] { return false; }, settleMs);
        QImage image = window->grabWindow();
        // The software scene graph renders only into the window's backing store, which the
        // screen hands out (offscreen and X11 alike); its own grab stays empty.
        if (image.isNull() && window->screen())
            image = window->screen()->grabWindow(window->winId()).toImage();
        if (!image.isNull())
            image.save(ScreenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG", SCREENSHOT_QUALITY);
        return image;
    }

    // ---- the temporary folder of this case

    static QString TmpDir() { return QDir::tempPath(); }

    QStringList mWarnings;
    std::unique_ptr<QQmlApplicationEngine> mEngine;
    QQuickWindow* mWindow = nullptr;

private:
    // FindIn's and FindNamed's walk (E2EFind.cpp).
    template <class tTest>
    static QObject* Search(QObject* root, tTest const& test);
};
