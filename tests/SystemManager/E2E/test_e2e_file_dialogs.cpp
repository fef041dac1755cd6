// Qt's file dialog as the pages open it, in the real main window (the library import's): on an
// account without a documents folder it opens in the home folder and makes no folder; once
// there is one it opens there. Either way its "Look in" field shows the folder's path whole,
// in a desktop-sized font, and the dialog lies over the main window.
#include "E2EMainWindow.h"

#include "SystemManager/FileDialogFolders.h"

#include <QComboBox>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test_e2e_file_dialogs
{
namespace
{
class E2EFileDialogs : public cE2EMainWindow
{
protected:
    // Opens the library import's dialog, checks how it shows the folder it opened in and
    // cancels it; that folder.
    QString OpenedFolder(QString const& shot)
    {
        if (!Click("importLibraries") || !WaitFileDialog())
            return QStringLiteral("<no dialog>");
        QFileDialog* dialog = ShownFileDialog();
        // The dialog is fitted once Qt has placed it.
        EXPECT_TRUE(WaitFor([&] { return dialog->font().pointSize() == cFileDialogLook::FONT_POINTS; }, UI_WAIT_MS))
            << dialog->font().pointSize();
        QString const folder = dialog->directory().absolutePath();
        auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        EXPECT_NE(lookIn, nullptr);
        if (lookIn) {
            EXPECT_EQ(lookIn->font().pointSize(), cFileDialogLook::FONT_POINTS);
            // The path's text fits the field beside its icon: nothing of it is elided.
            QStyleOptionComboBox option;
            option.initFrom(lookIn);
            option.editable = lookIn->isEditable();
            QRect const field = lookIn->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                 QStyle::SC_ComboBoxEditField, lookIn);
            int const needed = lookIn->fontMetrics().horizontalAdvance(folder) + lookIn->iconSize().width() + 8;
            EXPECT_TRUE(WaitFor([&] { return lookIn->currentText() == folder || lookIn->currentText().isEmpty(); },
                                UI_WAIT_MS));
            EXPECT_GE(field.width(), needed) << folder.toStdString();
        }
        // Over the main window's middle, inside the screen.
        QPoint const middle = Window()->geometry().center();
        EXPECT_TRUE(WaitFor([&] { return (dialog->geometry().center() - middle).manhattanLength() <= 2 ||
                                         !dialog->screen()->availableGeometry().contains(Window()->geometry()); },
                            UI_WAIT_MS))
            << dialog->geometry().x() << "," << dialog->geometry().y();
        EXPECT_TRUE(WaitFor([&] { return dialog->screen()->availableGeometry().contains(dialog->frameGeometry()); },
                            UI_WAIT_MS))
            << dialog->geometry().x() << "," << dialog->geometry().y() << " " << dialog->width() << "x"
            << dialog->height();
        QPixmap const picture = dialog->grab();
        picture.save(ScreenshotDir() + QStringLiteral("/") + shot + QStringLiteral(".png"));
        EXPECT_TRUE(CancelFileDialog());
        return folder;
    }
};
} // namespace

TEST_F(E2EFileDialogs, TheyOpenInTheDocumentsFolderWhereThereIsOneElseAtHomeAndShowTheWholePath)
{
    // A home of a usual path's length (the case's own lies deep in its temporary folder); the
    // settings stay where the case keeps them.
    QTemporaryDir shortHome(QStringLiteral("/tmp/zrxh-XXXXXX"));
    ASSERT_TRUE(shortHome.isValid());
    QByteArray const caseHome = qgetenv("HOME");
    qputenv("HOME", shortHome.path().toLocal8Bit());
    struct sRestore {
        QByteArray home;
        ~sRestore() { qputenv("HOME", home); }
    } const restore{caseHome};
    QString const documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString const home = QDir::homePath();
    ASSERT_NE(documents, home);
    ASSERT_TRUE(!QFileInfo::exists(documents) || QDir(documents).removeRecursively());
    QSettings().remove(QString::fromLatin1(cFileDialogFolders::SETTINGS_GROUP));
    ASSERT_TRUE(Click("systemTabLibraries"));
    ASSERT_TRUE(WaitShown("importLibraries"));

    EXPECT_EQ(OpenedFolder(QStringLiteral("file_dialog_home")), QDir(home).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(documents)) << "no folder is made for the user";

    // (Left at home, the dialog would open there again: a fresh start of the account.)
    QSettings().remove(QString::fromLatin1(cFileDialogFolders::SETTINGS_GROUP));
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(OpenedFolder(QStringLiteral("file_dialog_documents")), QDir(documents).absolutePath());
}

} // namespace test_e2e_file_dialogs
