// The help window on the help pages installed beside this test program (as beside the
// program): its frame, its navigation through links followed with the mouse, its zoom, the
// pages the application's QML names, and names that lead out of the help.
#include "LogCapture.h"

#include "Common/FileLocations.h"
#include "SystemManager/UtilityPages/HelpViewer.h"
#include "TWNet/Core/Trace.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace test_help_viewer {

namespace {

QString Installed() { return cFileLocations::HelpFilePath(); }

QString ReadFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QPushButton* Button(cHelpViewer& viewer, char const* name)
{
    return viewer.findChild<QPushButton*>(QString::fromLatin1(name));
}

// The name of the page shown, without folder and anchor.
QString PageName(cHelpViewer const& viewer) { return QFileInfo(viewer.CurrentSource().path()).fileName(); }

// Clicks the first link of the page shown whose target is href, as the user does.
bool ClickLink(cHelpViewer& viewer, QString const& href)
{
    QTextDocument* document = viewer.Browser()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment const fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            viewer.Browser()->setTextCursor(cursor);
            viewer.Browser()->ensureCursorVisible();
            QRect const at = viewer.Browser()->cursorRect(cursor);
            QTest::mouseClick(viewer.Browser()->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
            QCoreApplication::processEvents();
            return true;
        }
    }
    return false;
}

// Every help page name with its anchor that the program's QML and JavaScript name as string
// literals ("System.htm#System.Status").
QSet<QString> HelpNamesInTheQml()
{
    QRegularExpression const re(QStringLiteral("\"([A-Za-z0-9_]+\\.htm(?:#[^\"]*)?)\""));
    QSet<QString> names;
    QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const text = ReadFile(it.next());
        for (auto match = re.globalMatch(text); match.hasNext();)
            names.insert(match.next().captured(1));
    }
    return names;
}

// The anchors a help page defines.
QSet<QString> AnchorsOf(QString const& page)
{
    QRegularExpression const re(QStringLiteral("<a\\s+name=\"([^\"]+)\""));
    QSet<QString> anchors;
    for (auto match = re.globalMatch(ReadFile(page)); match.hasNext();)
        anchors.insert(match.next().captured(1));
    return anchors;
}

class HelpViewerTest : public ::testing::Test
{
protected:
    cLogCapture mLog;
};

} // namespace

TEST_F(HelpViewerTest, TheWindowIsTitledSizedAndOpensOnTheContents)
{
    ASSERT_TRUE(QFileInfo(Installed() + "/Contents.htm").isFile()) << Installed().toStdString();
    cHelpViewer viewer;
    EXPECT_TRUE(viewer.IsHelpInstalled());
    EXPECT_EQ(viewer.windowTitle(), "ZRX HELP");
    EXPECT_EQ(viewer.size(), QSize(600, 500));
    EXPECT_EQ(viewer.parentWidget(), nullptr);
    EXPECT_FALSE(viewer.isVisible());   // made hidden, shown on request
    EXPECT_EQ(PageName(viewer), "Contents.htm");
    EXPECT_EQ(viewer.PointSize(), 11);
    EXPECT_TRUE(viewer.Browser()->styleSheet().contains("background-color: rgb(255, 255, 255)"));

    // The buttons in a row above the browser, in this order, each 70 x 25 in 10 points.
    struct sButton {
        char const* name;
        char const* text;
        bool enabled;
    } const buttons[] = {{"helpContentsButton", "Contents", true},
                         {"helpBackButton", "Back", false},
                         {"helpForwardButton", "Forward", false},
                         {"helpZoomInButton", "Zoom In", true},
                         {"helpZoomOutButton", "Zoom Out", true}};
    ASSERT_TRUE(viewer.showHelp());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    int left = -1;
    for (sButton const& b : buttons) {
        QPushButton* button = Button(viewer, b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.text);
        EXPECT_EQ(button->size(), QSize(70, 25)) << b.name;
        EXPECT_EQ(button->font().pointSize(), 10) << b.name;
        EXPECT_EQ(button->isEnabled(), b.enabled) << b.name;
        EXPECT_GT(button->x(), left) << b.name;
        EXPECT_LT(button->geometry().bottom(), viewer.Browser()->y()) << b.name;
        left = button->x();
    }
    // The row is centred over the browser.
    QPushButton* first = Button(viewer, "helpContentsButton");
    QPushButton* last = Button(viewer, "helpZoomOutButton");
    EXPECT_NEAR(first->x(), viewer.width() - last->geometry().right() - 1, 2);
    EXPECT_TRUE(viewer.Browser()->toPlainText().contains("ZRX Help"));
}

TEST_F(HelpViewerTest, BackAndForwardFollowTheLinksTheUserClicked)
{
    cHelpViewer viewer;
    ASSERT_TRUE(viewer.showHelp());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QPushButton* back = Button(viewer, "helpBackButton");
    QPushButton* forward = Button(viewer, "helpForwardButton");

    ASSERT_TRUE(ClickLink(viewer, "System.htm"));
    EXPECT_EQ(PageName(viewer), "System.htm");
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    ASSERT_TRUE(ClickLink(viewer, "Contents.htm"));
    ASSERT_TRUE(ClickLink(viewer, "Manage.htm"));
    EXPECT_EQ(PageName(viewer), "Manage.htm");
    EXPECT_TRUE(viewer.Browser()->toPlainText().contains("Scheduled events"));

    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(PageName(viewer), "Contents.htm");
    EXPECT_TRUE(forward->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(PageName(viewer), "System.htm");
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(PageName(viewer), "Contents.htm");
    EXPECT_FALSE(back->isEnabled());   // back at the first page
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(PageName(viewer), "System.htm");
    EXPECT_TRUE(back->isEnabled());

    // Contents goes home; a page and anchor from the application scrolls to the anchor.
    QTest::mouseClick(Button(viewer, "helpContentsButton"), Qt::LeftButton);
    EXPECT_EQ(PageName(viewer), "Contents.htm");
    ASSERT_TRUE(viewer.showHelpContext("Channels.htm#Channels.Zones.Outputs/Limiters"));
    EXPECT_EQ(PageName(viewer), "Channels.htm");
    EXPECT_EQ(viewer.CurrentSource().fragment(), "Channels.Zones.Outputs/Limiters");
    EXPECT_GT(viewer.Browser()->verticalScrollBar()->value(), 0);   // the anchor is far down the page
    // An empty name shows the window without changing the page.
    viewer.hide();
    ASSERT_TRUE(viewer.showHelpContext(QString()));
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(PageName(viewer), "Channels.htm");
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(HelpViewerTest, ZoomStaysBetweenEightAndTwentyPoints)
{
    cHelpViewer viewer;
    ASSERT_TRUE(viewer.showHelp());
    QPushButton* in = Button(viewer, "helpZoomInButton");
    QPushButton* out = Button(viewer, "helpZoomOutButton");
    for (int step = 1; step <= 9; ++step) {
        QTest::mouseClick(in, Qt::LeftButton);
        EXPECT_EQ(viewer.PointSize(), 11 + step);
    }
    EXPECT_FALSE(in->isEnabled());
    EXPECT_TRUE(out->isEnabled());
    viewer.zoomInButton();   // at 20 nothing more
    EXPECT_EQ(viewer.PointSize(), 20);
    QTest::mouseClick(out, Qt::LeftButton);
    EXPECT_EQ(viewer.PointSize(), 19);
    EXPECT_TRUE(in->isEnabled());   // at once
    while (out->isEnabled())
        QTest::mouseClick(out, Qt::LeftButton);
    EXPECT_EQ(viewer.PointSize(), 8);
    viewer.zoomOutButton();
    EXPECT_EQ(viewer.PointSize(), 8);
    EXPECT_TRUE(in->isEnabled());

    // Closing only hides: the next request finds the same zoom and history.
    ASSERT_TRUE(viewer.showHelpContext("AEC.htm#AEC"));
    viewer.close();
    EXPECT_FALSE(viewer.isVisible());
    ASSERT_TRUE(viewer.showHelp());
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.PointSize(), 8);
    EXPECT_EQ(PageName(viewer), "AEC.htm");
    EXPECT_TRUE(Button(viewer, "helpBackButton")->isEnabled());
}

TEST_F(HelpViewerTest, EveryPageAndAnchorTheApplicationNamesIsInstalled)
{
    QSet<QString> const names = HelpNamesInTheQml();
    ASSERT_FALSE(names.isEmpty());
    for (QString const& name : names) {
        QString const file = name.section('#', 0, 0);
        QString const anchor = name.section('#', 1);
        QString const path = Installed() + '/' + file;
        EXPECT_TRUE(QFileInfo(path).isFile()) << name.toStdString() << " has no page";
        if (!anchor.isEmpty())
            EXPECT_TRUE(AnchorsOf(path).contains(anchor)) << name.toStdString() << " has no anchor";
    }
    // And every link between the installed pages leads to a page and anchor that exist.
    QRegularExpression const href(QStringLiteral("href=\"([^\"]+)\""));
    for (QString const& page : QDir(Installed()).entryList({QStringLiteral("*.htm")})) {
        for (auto m = href.globalMatch(ReadFile(Installed() + '/' + page)); m.hasNext();) {
            QString const target = m.next().captured(1);
            QString const file = target.section('#', 0, 0).isEmpty() ? page : target.section('#', 0, 0);
            QString const anchor = target.section('#', 1);
            EXPECT_TRUE(QFileInfo(Installed() + '/' + file).isFile()) << page.toStdString() << ": " << target.toStdString();
            if (!anchor.isEmpty())
                EXPECT_TRUE(AnchorsOf(Installed() + '/' + file).contains(anchor))
                    << page.toStdString() << ": " << target.toStdString();
        }
    }
    // Opened in the window, each named page is shown where it is asked for.
    cHelpViewer viewer;
    for (QString const& name : names) {
        ASSERT_TRUE(viewer.showHelpContext(name));
        EXPECT_EQ(viewer.CurrentSource().toString(), name);
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(HelpViewerTest, NamesAndLinksLeadingOutOfTheHelpAreRefused)
{
    QTemporaryDir dir;
    QString const folder = dir.filePath("Help");
    QDir().mkpath(folder);
    auto write = [](QString const& path, QByteArray const& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write(folder + "/Contents.htm", "<html><body><p>Start <a href=\"../Outside.htm\">out</a> "
                                    "<a href=\"http://127.0.0.1:9/x.htm\">web</a> "
                                    "<img src=\"../secret.png\"></p></body></html>");
    write(folder + "/System.htm", "<html><body><h1><a name=\"System\"></a>System</h1></body></html>");
    write(dir.filePath("Outside.htm"), "<p>outside</p>");
    cHelpViewer viewer(folder);
    ASSERT_TRUE(viewer.showHelpContext("System.htm#System"));
    EXPECT_EQ(PageName(viewer), "System.htm");
    mLog.Clear();

    struct sCase {
        QString page;
    } const refused[] = {{"../Outside.htm"}, {dir.filePath("Outside.htm")}, {"Missing.htm"},
                         {"file:Outside.htm"}, {"http://127.0.0.1:9/x.htm"}, {"#only-an-anchor"}};
    for (auto const& c : refused) {
        EXPECT_TRUE(viewer.Browser()->ResolvePage(QUrl(c.page)).isEmpty()) << c.page.toStdString();
        EXPECT_TRUE(viewer.showHelpContext(c.page));   // shown, on the page it was on
        EXPECT_EQ(PageName(viewer), "System.htm") << c.page.toStdString();
    }
    EXPECT_EQ(mLog.ErrorCount("is not part of the help"), int(std::size(refused)))
        << mLog.Errors().join('\n').toStdString();

    // Links of a page that lead out are not followed, and what a page names outside the
    // folder is not loaded.
    viewer.homeButton();
    EXPECT_EQ(PageName(viewer), "Contents.htm");
    EXPECT_TRUE(QTest::qWaitFor([&] { return mLog.HasError("secret.png"); }, 5000))
        << mLog.Errors().join('\n').toStdString();
    viewer.Browser()->viewport()->repaint();
    EXPECT_EQ(mLog.ErrorCount("secret.png"), 1);   // once, however often the page is laid out
    ASSERT_TRUE(ClickLink(viewer, "../Outside.htm"));
    ASSERT_TRUE(ClickLink(viewer, "http://127.0.0.1:9/x.htm"));
    EXPECT_EQ(PageName(viewer), "Contents.htm");
    EXPECT_EQ(mLog.ErrorCount("leads out of the help"), 2) << mLog.Errors().join('\n').toStdString();
}

} // namespace test_help_viewer
