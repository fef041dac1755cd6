#pragma once
// The help window: shows a page of the help collection that is installed beside the program
// (the folder "Help" next to the executable). Page names are those QML passes: a file name of
// the collection with an optional anchor, for example "System.htm#System.Status". Only files
// inside the help folder are shown, as text; nothing else is opened or run. Without a help
// collection it logs that the help is not installed and shows nothing (the caller tells the user).
#include <QObject>
#include <QString>

class QQuickView;

class cHelpViewer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString pageText READ pageText NOTIFY pageChanged)
public:
    static constexpr char const* HELP_FOLDER_NAME = "Help";
    // The collection's start page; its presence means the help is installed.
    static constexpr char const* START_PAGE = "index.htm";

    // The help folder beside the executable unless another is given.
    explicit cHelpViewer(QString helpFolder = DefaultHelpFolder());
    ~cHelpViewer() override;
    cHelpViewer(cHelpViewer const&) = delete;
    cHelpViewer& operator=(cHelpViewer const&) = delete;

    static QString DefaultHelpFolder();
    bool IsHelpInstalled() const;

    // Shows and raises the window (on the start page the first time); false when there is no
    // help to show.
    bool showHelp();
    // Opens the page when it is not empty and shows the window; false as showHelp.
    bool showHelpContext(QString const& page);

    // The file of a page name inside the help folder, and its anchor; empty for a page that
    // is not a file of the collection (missing, or a name that leads out of the folder).
    QString ResolvePage(QString const& page, QString* anchor = nullptr) const;

    bool IsShown() const { return mShown; }
    QString CurrentPageFile() const { return mPageFile; }
    QString CurrentAnchor() const { return mAnchor; }
    QString pageText() const { return mPageText; }

signals:
    void pageChanged();

private:
    bool OpenPage(QString const& page);
    void ShowWindow();

    QString mFolder;
    QString mPageFile;
    QString mAnchor;
    QString mPageText;
    bool mShown = false;
    QQuickView* mWindow = nullptr;
};
