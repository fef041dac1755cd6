#pragma once
// The help window "ZRX HELP": a top-level widget window showing the application's HTML help
// pages from the help folder of the installed resources, with Contents, Back, Forward and zoom
// buttons. The system manager makes it on the first request and keeps it; closing it only
// hides it, so the history and the zoom stay for the next request.
//
// Page names are those the pages pass: a file of the help folder with an optional anchor
// ("System.htm#System.Status"). Only files inside the help folder are shown: a name or a link
// that leads elsewhere (another folder, another scheme) is logged and not followed. Without
// the home page "Contents.htm" the help counts as not installed and nothing is shown.
#include <QSet>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QCloseEvent;
class QPushButton;

// The browser of the help window: resources (pages, images, style sheets) come from files
// inside the help folder only.
class cHelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    cHelpBrowser(QString folder, QWidget* parent);
    // The canonical file of a URL (relative to the help folder, or a file URL) inside the
    // folder, and its anchor; empty when it is not a file of the folder.
    QString ResolvePage(QUrl const& url, QString* anchor = nullptr) const;
    QVariant loadResource(int type, QUrl const& name) override;

private:
    QString const mFolder;
    QSet<QString> mRefused;
};

class cHelpViewer : public QWidget
{
    Q_OBJECT
public:
    static constexpr char const* TITLE = "ZRX HELP";
    static constexpr char const* HOME_PAGE = "Contents.htm";
    static constexpr int WIDTH = 600;
    static constexpr int HEIGHT = 500;
    static constexpr int DEFAULT_POINT_SIZE = 11;
    static constexpr int MIN_POINT_SIZE = 8;
    static constexpr int MAX_POINT_SIZE = 20;

    // The help folder of the installed resources unless another is given.
    explicit cHelpViewer(QString helpFolder = DefaultHelpFolder());
    ~cHelpViewer() override;

    static QString DefaultHelpFolder();
    bool IsHelpInstalled() const;

    // Shows the window (normal, not minimised) and raises it; false (logged) when the help is
    // not installed.
    bool showHelp();
    // Opens the page when the name is not empty, then shows the window as showHelp; a page
    // that is not part of the help is logged and the page shown stays.
    bool showHelpContext(QString const& page);

    cHelpBrowser* Browser() const { return mBrowser; }
    // The page shown (relative to the help folder, with its anchor).
    QUrl CurrentSource() const;
    int PointSize() const;

public slots:
    void homeButton();
    void backButton();
    void forwardButton();
    void zoomInButton();
    void zoomOutButton();
    void backwardAvailableSlot(bool available);
    void forwardAvailableSlot(bool available);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* AddButton(char const* text, char const* objectName);
    void UpdateZoomButtons();
    // A link the user followed: opened when it is part of the help.
    void LinkClicked(QUrl const& url);

    QString const mFolder;
    cHelpBrowser* mBrowser = nullptr;
    QPushButton* mContents = nullptr;
    QPushButton* mBack = nullptr;
    QPushButton* mForward = nullptr;
    QPushButton* mZoomIn = nullptr;
    QPushButton* mZoomOut = nullptr;
    bool mHomeLoaded = false;
};
