/*
 * Resolves a page name to a file in the help folder, converts its HTML to plain text and shows
 * that in a QML window. showHelpContext drives the steps: check that the start page exists, open
 * the requested page, fall back to the start page if none was loaded so far, then build or raise
 * the window. The text reaches the window through the helpViewer context property and pageChanged,
 * so an open window follows a new page without being rebuilt.
 */
#include "SystemManager/StandIns/HelpViewer.h"

#include "TWNet/Core/Trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextDocument>

namespace
{
// Larger files are not help pages.
constexpr qint64 MAX_PAGE_BYTES = 4 * 1024 * 1024;

// The page as plain text: the window draws no markup, so nothing a page names (images,
// links, style sheets) is ever fetched.
char const* const WINDOW_QML = R"(import QtQuick 2.12
Rectangle {
    width: 800
    height: 600
    color: "white"
    Flickable {
        anchors.fill: parent
        anchors.margins: 8
        clip: true
        contentHeight: body.paintedHeight
        Text {
            id: body
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: helpViewer.pageText
        }
    }
}
)";
} // namespace

cHelpViewer::cHelpViewer(QString helpFolder) : mFolder(std::move(helpFolder)) {}

// The view has no QObject parent, so it is deleted here; the component made in ShowWindow goes
// with it.
cHelpViewer::~cHelpViewer() { delete mWindow; }

QString cHelpViewer::DefaultHelpFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(HELP_FOLDER_NAME));
}

bool cHelpViewer::IsHelpInstalled() const
{
    return QFileInfo(QDir(mFolder).filePath(QString::fromLatin1(START_PAGE))).isFile();
}

QString cHelpViewer::ResolvePage(QString const& page, QString* anchor) const
{
    int const hash = page.indexOf(QLatin1Char('#'));
    QString const name = hash < 0 ? page : page.left(hash);
    // Written before the checks below, so the anchor is set even for a page that is then refused.
    // "System.htm#System.Status" splits into "System.htm" and "System.Status".
    if (anchor != nullptr)
        *anchor = hash < 0 ? QString() : page.mid(hash + 1);
    // A colon can mark a drive, a URL scheme or a Qt resource path, none of which is a name
    // relative to the folder.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(QLatin1Char(':')))
        return QString();
    QString const folder = QFileInfo(mFolder).canonicalFilePath();
    // Canonical paths have ".." and symbolic links resolved and are empty for a missing file, so
    // the prefix test below compares real locations.
    QString const file = QFileInfo(QDir(mFolder).filePath(name)).canonicalFilePath();
    // The added slash matters: without it a file in a neighbouring folder "Help2" would match the
    // prefix "Help".
    if (folder.isEmpty() || file.isEmpty() || !file.startsWith(folder + QLatin1Char('/')) || !QFileInfo(file).isFile())
        return QString();
    return file;
}

bool cHelpViewer::OpenPage(QString const& page)
{
    QString anchor;
    QString const file = ResolvePage(page, &anchor);
    if (file.isEmpty()) {
        TRACE_ERR("Help page \"%s\" is not part of the help collection", page.toUtf8().constData());
        return false;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > MAX_PAGE_BYTES) {
        TRACE_ERR("Help page \"%s\" cannot be read", page.toUtf8().constData());
        return false;
    }
    QTextDocument document;
    document.setHtml(QString::fromUtf8(in.readAll()));
    // Replaced only after the file was opened and its size accepted, so a refused page leaves the
    // earlier one in place.
    mPageFile = file;
    mAnchor = anchor;
    mPageText = document.toPlainText();
    mPageText.remove(QChar(QChar::ObjectReplacementCharacter));   // images are not shown
    emit pageChanged();
    return true;
}

void cHelpViewer::ShowWindow()
{
    if (mWindow == nullptr) {
        mWindow = new QQuickView();
        mWindow->setTitle(QStringLiteral("Help"));
        mWindow->setResizeMode(QQuickView::SizeRootObjectToView);
        // Must be set before create(), since the Text binding reads helpViewer.pageText when it is
        // first evaluated.
        mWindow->rootContext()->setContextProperty(QStringLiteral("helpViewer"), this);
        // The view keeps the component: it belongs to the view.
        auto* component = new QQmlComponent(mWindow->engine(), mWindow);
        component->setData(QByteArray(WINDOW_QML), QUrl());
        auto* root = qobject_cast<QQuickItem*>(component->create(mWindow->rootContext()));
        if (root == nullptr) {
            TRACE_ERR("Help window could not be made: %s", component->errorString().toUtf8().constData());
            // Resetting the pointer lets the next call try to build the window again.
            delete mWindow;
            mWindow = nullptr;
            return;
        }
        mWindow->setContent(QUrl(), component, root);
    }
    mWindow->show();
    mWindow->raise();
    mShown = true;
}

bool cHelpViewer::showHelp() { return showHelpContext(QString()); }

bool cHelpViewer::showHelpContext(QString const& page)
{
    if (!IsHelpInstalled()) {
        TRACE_HIST("Help is not installed (no help collection in %s)", QFile::encodeName(mFolder).constData());
        return false;
    }
    // The result is not needed: on failure the earlier page stays, or the start page is loaded
    // below.
    if (!page.isEmpty())
        OpenPage(page);
    if (mPageFile.isEmpty() && !OpenPage(QString::fromLatin1(START_PAGE)))
        return false;
    ShowWindow();
    return mShown;
}
