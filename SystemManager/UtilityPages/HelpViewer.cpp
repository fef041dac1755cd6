/*
 * Shows HTML help pages in a window and confines them to one folder. A page asked for by name or
 * by a clicked link is checked with ResolvePage before it becomes the browser's source, and
 * loadResource makes the same check for whatever the browser then loads. Contents, Back and
 * Forward work on the browser's own history, which has to begin with the home page, because home()
 * returns to the first source that was set. The zoom buttons follow the browser's font size.
 */
#include "SystemManager/UtilityPages/HelpViewer.h"

#include "Common/FileLocations.h"
#include "TWNet/Core/Trace.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
constexpr int BUTTON_WIDTH = 70;
constexpr int BUTTON_HEIGHT = 25;
constexpr int BUTTON_POINT_SIZE = 10;
char const* const BROWSER_STYLE =
    "QTextEdit { border: #cccccc; color: rgb(0, 0, 0); background-color: rgb(255, 255, 255) }";
} // namespace

// ---- the browser

cHelpBrowser::cHelpBrowser(QString folder, QWidget* parent) : QTextBrowser(parent), mFolder(std::move(folder)) {}

QString cHelpBrowser::ResolvePage(QUrl const& url, QString* anchor) const
{
    // Filled in before the checks, so the caller gets the anchor even when the page is refused.
    if (anchor != nullptr)
        *anchor = url.fragment();
    if (!url.scheme().isEmpty() && !url.isLocalFile())
        return QString();
    QString const path = url.isLocalFile() ? url.toLocalFile() : url.path();
    // A bare anchor such as "#Status" has no path and ends here, so callers must first resolve it
    // against the current page.
    if (path.isEmpty())
        return QString();
    // Canonical paths have ".." and symbolic links resolved, so the comparison below sees where
    // the file really lies. The result is empty for something that does not exist.
    QString const folder = QFileInfo(mFolder).canonicalFilePath();
    QString const file = QFileInfo(QDir::isAbsolutePath(path) ? path : QDir(mFolder).filePath(path)).canonicalFilePath();
    // The added slash keeps out neighbours that share the prefix: with the folder /data/help, the
    // file /data/help2/a.htm does not match.
    if (folder.isEmpty() || file.isEmpty() || !file.startsWith(folder + QLatin1Char('/')) || !QFileInfo(file).isFile())
        return QString();
    return file;
}

QVariant cHelpBrowser::loadResource(int type, QUrl const& name)
{
    // A relative name is relative to the page that names it.
    QUrl const url = name.isRelative() ? source().resolved(name) : name;
    QString const file = ResolvePage(url);
    if (file.isEmpty()) {
        // The document asks again at every layout: told once.
        if (!mRefused.contains(url.toString())) {
            // Stored by the resolved address, so one missing image named by two pages of the same
            // folder is logged once.
            mRefused.insert(url.toString());
            TRACE_ERR("Help: \"%s\" is not part of the help; not loaded", name.toString().toUtf8().constData());
        }
        return QVariant();
    }
    // The base class gets the resolved file and not the original name, so what it reads is exactly
    // what was checked.
    return QTextBrowser::loadResource(type, QUrl::fromLocalFile(file));
}

// ---- the window

cHelpViewer::cHelpViewer(QString helpFolder) : QWidget(nullptr), mFolder(std::move(helpFolder))
{
    setWindowTitle(QString::fromLatin1(TITLE));
    resize(WIDTH, HEIGHT);

    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    row->setSizeConstraint(QLayout::SetFixedSize);
    column->addLayout(row);
    column->setAlignment(row, Qt::AlignHCenter);

    mBrowser = new cHelpBrowser(mFolder, this);
    mBrowser->setObjectName(QStringLiteral("helpBrowser"));
    QFont font = mBrowser->font();
    font.setPointSize(DEFAULT_POINT_SIZE);
    mBrowser->setFont(font);
    mBrowser->setSearchPaths({mFolder});
    mBrowser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mBrowser->setStyleSheet(QString::fromLatin1(BROWSER_STYLE));
    // Links are followed here, so that one that leads out of the help is refused.
    mBrowser->setOpenLinks(false);
    mBrowser->setOpenExternalLinks(false);
    column->addWidget(mBrowser);

    mContents = AddButton("Contents", "helpContentsButton");
    mBack = AddButton("Back", "helpBackButton");
    mForward = AddButton("Forward", "helpForwardButton");
    mZoomIn = AddButton("Zoom In", "helpZoomInButton");
    mZoomOut = AddButton("Zoom Out", "helpZoomOutButton");
    for (QPushButton* button : {mContents, mBack, mForward, mZoomIn, mZoomOut})
        row->addWidget(button);
    // There is no history yet; the browser's signals connected below switch these two buttons from
    // now on.
    mBack->setEnabled(false);
    mForward->setEnabled(false);
    connect(mContents, &QPushButton::clicked, this, &cHelpViewer::homeButton);
    connect(mBack, &QPushButton::clicked, this, &cHelpViewer::backButton);
    connect(mForward, &QPushButton::clicked, this, &cHelpViewer::forwardButton);
    connect(mZoomIn, &QPushButton::clicked, this, &cHelpViewer::zoomInButton);
    connect(mZoomOut, &QPushButton::clicked, this, &cHelpViewer::zoomOutButton);
    connect(mBrowser, &QTextBrowser::backwardAvailable, this, &cHelpViewer::backwardAvailableSlot);
    connect(mBrowser, &QTextBrowser::forwardAvailable, this, &cHelpViewer::forwardAvailableSlot);
    // With the opening of links switched off, a click does no more than emit this signal, and
    // LinkClicked decides whether the page changes.
    connect(mBrowser, &QTextBrowser::anchorClicked, this, &cHelpViewer::LinkClicked);
    UpdateZoomButtons();

    // Comes after the connections so that the buttons follow the history from the first page on.
    // If the help is absent now, showHelpContext loads the home page later.
    if (IsHelpInstalled()) {
        mBrowser->setSource(QUrl(QString::fromLatin1(HOME_PAGE)));
        mHomeLoaded = true;
    }
}

cHelpViewer::~cHelpViewer() = default;

QString cHelpViewer::DefaultHelpFolder() { return cFileLocations::HelpFilePath(); }

bool cHelpViewer::IsHelpInstalled() const
{
    // Looked up on disk at each call, so help that is installed while the window exists is found
    // at the next request.
    return QFileInfo(QDir(mFolder).filePath(QString::fromLatin1(HOME_PAGE))).isFile();
}

QPushButton* cHelpViewer::AddButton(char const* text, char const* objectName)
{
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(BUTTON_WIDTH, BUTTON_HEIGHT);
    QFont font = button->font();
    font.setPointSize(BUTTON_POINT_SIZE);
    button->setFont(font);
    return button;
}

bool cHelpViewer::showHelp() { return showHelpContext(QString()); }

bool cHelpViewer::showHelpContext(QString const& page)
{
    if (!IsHelpInstalled()) {
        TRACE_ERR("Help is not installed (no %s in %s)", HOME_PAGE, QFile::encodeName(mFolder).constData());
        return false;
    }
    // Reached when the help was absent at construction. The home page must go in before the
    // requested one, or Contents would lead to that page instead.
    if (!mHomeLoaded) {
        mBrowser->setSource(QUrl(QString::fromLatin1(HOME_PAGE)));
        mHomeLoaded = true;
    }
    if (!page.isEmpty()) {
        QUrl const url(page);
        // A refused page does not stop the window from being shown, and the result is still true:
        // it tells that the help is there, not that the page was found.
        if (mBrowser->ResolvePage(url).isEmpty())
            TRACE_ERR("Help page \"%s\" is not part of the help", page.toUtf8().constData());
        else
            mBrowser->setSource(url);
    }
    showNormal();
    raise();
    activateWindow();
    return true;
}

void cHelpViewer::LinkClicked(QUrl const& url)
{
    // On the page "System.htm" the link "#Part" becomes "System.htm#Part", which ResolvePage can
    // accept.
    QUrl const target = url.isRelative() ? mBrowser->source().resolved(url) : url;
    if (mBrowser->ResolvePage(target).isEmpty()) {
        TRACE_ERR("Help: the link \"%s\" leads out of the help; not followed", url.toString().toUtf8().constData());
        return;
    }
    // Sets the target and not the resolved file, so the anchor is kept and later relative links
    // resolve as before.
    mBrowser->setSource(target);
}

QUrl cHelpViewer::CurrentSource() const { return mBrowser->source(); }

int cHelpViewer::PointSize() const { return mBrowser->font().pointSize(); }

void cHelpViewer::homeButton() { mBrowser->home(); }

void cHelpViewer::backButton() { mBrowser->backward(); }

void cHelpViewer::forwardButton() { mBrowser->forward(); }

void cHelpViewer::zoomInButton()
{
    // At 19 points one more step is allowed, at 20 none. The slot is public, so it keeps the limit
    // itself and does not rely on the button being disabled.
    if (PointSize() > MAX_POINT_SIZE - 1)
        return;
    mBrowser->zoomIn(1);
    UpdateZoomButtons();
}

void cHelpViewer::zoomOutButton()
{
    if (PointSize() < MIN_POINT_SIZE + 1)
        return;
    mBrowser->zoomOut(1);
    UpdateZoomButtons();
}

// Must run after each size change: at 8 points only Zoom In is enabled, at 20 only Zoom Out, and
// in between both are.
void cHelpViewer::UpdateZoomButtons()
{
    int const size = PointSize();
    mZoomOut->setEnabled(size > MIN_POINT_SIZE);
    mZoomIn->setEnabled(size < MAX_POINT_SIZE);
}

void cHelpViewer::backwardAvailableSlot(bool available) { mBack->setEnabled(available); }

void cHelpViewer::forwardAvailableSlot(bool available) { mForward->setEnabled(available); }

void cHelpViewer::closeEvent(QCloseEvent* event)
{
    hide();
    // An accepted event would let Qt go on to close the window; ignored, it leaves just the hiding
    // above.
    event->ignore();
}
