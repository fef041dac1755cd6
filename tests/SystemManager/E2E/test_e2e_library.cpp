// The preset library through the real main window on an offline ZRX-16: an input's settings
// stored from the library popup of its name column, changed on the unit and recalled from the
// popup; then the entry on the unit page's "User Libraries" tab, renamed and deleted there.
// Presets exported to a library archive through the page come back through its import: the
// choice opens once the archive is read, with the busy overlay gone, and its Cancel, Escape,
// OK and the collision question all answer.
#include "E2EMainWindow.h"
#include "RecordingNetObject.h"

#include "SystemManager/Library/LibraryManager.h"
#include "TWNet/Core/RegistryRouter.h"

#include <memory>

namespace test_e2e_library {

namespace
{
using namespace nLibraryEntryType;

class E2ELibrary : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mReader.reset();
        }
        cE2EMainWindow::TearDown();
    }

    cLibraryManager& Library() { return *SM().libraryManager(); }

    // The unit object's whole status record.
    QByteArray Status(char const* object)
    {
        {
            cSyscallMessagesPollLocker lock;
            if (!mReader)
                mReader = std::make_unique<cRecordingNetObject>("Test Status Reader", 1);
            mReader->ClearReceived();
            mReader->Send(0, gRegistryRouter->FindHandle(object), M_ALL_GET_CURRENT_STORE);
        }
        if (!WaitFor([this] { return !mReader->ReceivedWithMethod(M_REPLY_OK).isEmpty(); }, 10000))
            return QByteArray("no answer");
        return mReader->ReceivedWithMethod(M_REPLY_OK).first().data;
    }

    QStringList Names(int type)
    {
        QStringList names;
        for (QObject* entry : Library().EntriesOfType(type))
            names << static_cast<cLibraryEntry*>(entry)->name();
        return names;
    }

    // Clicks a control inside a popup or dialog, where other popups have one of that name too.
    bool ClickIn(QString const& popup, QString const& name)
    {
        QQuickItem* item = nullptr;
        WaitFor([&] { return (item = qobject_cast<QQuickItem*>(FindNamed(Find(popup), name))) && Shown(item) && item->isEnabled(); },
                UI_WAIT_MS);
        return ClickItem(item);
    }
    static QByteArray ReadFile(QString const& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    }
    static QStringList ImportFolders()
    {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("zrx-library-*")}, QDir::AllEntries | QDir::Hidden);
    }
    // Chooses the archive through "Import Libraries" and its file dialog; true once the choice
    // shows with the busy overlay gone, as a user can reach it.
    bool ChooseArchive(QString const& path)
    {
        if (!Click("importLibraries") || !WaitFileDialog() || !ChooseInFileDialog(path))
            return false;
        return WaitShown("importLibraryPopup", 60000) && WaitGone("busyOverlay") && !SM().isBusy();
    }

    // Clicks row k of a library list (rows of the given height), on the entry's name.
    bool ClickRow(QString const& list, int row, int rowHeight = 26)
    {
        QQuickItem* box = Item(list);
        return box && ClickItem(box, QPointF(60, 4 + rowHeight * row + rowHeight / 2));
    }

    std::unique_ptr<cRecordingNetObject> mReader;
};

TEST_F(E2ELibrary, AnInputStoredFromThePopupComesBackAndIsRenamedAndDeletedOnTheUserPage)
{
    ASSERT_TRUE(OpenChannelsPage(QStringLiteral("runOfflineZRX16Button")));
    ASSERT_TRUE(OpenChannelTab(INPUTS_TAB));
    ASSERT_TRUE(SelectInputBox(0, QStringLiteral("inputBox")));
    ASSERT_TRUE(ClickItem(In(Find("selectedInputStrip"), QStringLiteral("nameBox"))));
    ASSERT_TRUE(Click("toolsetLibrary"));
    ASSERT_TRUE(WaitShown("libraryPopup"));
    EXPECT_EQ(Text("libraryPopupTitle"), QStringLiteral("Input Channel Library"));
    EXPECT_FALSE(Find("libraryRecall")->property("enabled").toBool());

    // Store New: a blank name keeps OK back without a word; a proper one stores.
    QByteArray const gate = Status("Gate Input Channel 01");
    QByteArray const compressor = Status("Compressor Input Channel 01");
    ASSERT_TRUE(Click("libraryStoreNew"));
    ASSERT_TRUE(WaitShown("libraryNameDialog"));
    EXPECT_EQ(Text("libraryNameDialogHeading"), QStringLiteral("Enter name for new library entry"));
    QString shown;
    ASSERT_TRUE(TypeValue("libraryNameDialogField", "   ", &shown));
    EXPECT_TRUE(Shown("libraryNameDialog"));
    EXPECT_EQ(Text("libraryNameDialogMessage").trimmed(), QString());
    ASSERT_TRUE(TypeValue("libraryNameDialogField", "Lead Vocal", &shown));
    EXPECT_TRUE(WaitGone("libraryNameDialog"));
    ASSERT_TRUE(WaitFor([this] { return !Library().busy() && Names(LIBRARY_ENTRY_INPUT).contains("Lead Vocal"); }));
    EXPECT_TRUE(WaitFor([this] { return Find("libraryRecall")->property("enabled").toBool(); }));
    Screenshot(QStringLiteral("library_popup"));

    // The same name again is refused with the library's text.
    ASSERT_TRUE(Click("libraryStoreNew"));
    ASSERT_TRUE(WaitShown("libraryNameDialog"));
    ASSERT_TRUE(TypeValue("libraryNameDialogField", "Lead Vocal", &shown));
    EXPECT_EQ(Text("libraryNameDialogMessage"), QStringLiteral("Name already in use"));
    Screenshot(QStringLiteral("library_name_dialog"));
    QTest::keyClick(Window(), Qt::Key_Escape);
    ASSERT_TRUE(WaitGone("libraryNameDialog"));

    // Changed on the unit, recalled from the popup.
    ASSERT_TRUE(SendToUnit("Gate Input Channel 01 - Intermediate", 0x1001, Word(12345)));
    ASSERT_TRUE(SendToUnit("Compressor Input Channel 01 - Intermediate", 0x1000, Word(23456)));
    ASSERT_TRUE(WaitFor([&] { return Status("Gate Input Channel 01") != gate && Status("Compressor Input Channel 01") != compressor; }));
    ASSERT_TRUE(ClickRow("libraryPopupList", 0));
    ASSERT_TRUE(Click("libraryRecall"));
    EXPECT_TRUE(WaitGone("libraryPopup"));
    EXPECT_TRUE(WaitFor([&] { return Status("Gate Input Channel 01") == gate && Status("Compressor Input Channel 01") == compressor; }));

    // The user library page lists it with its type; rename, then delete.
    ASSERT_TRUE(Click("tabSystem"));
    ASSERT_TRUE(Click("systemTabLibraries"));
    ASSERT_TRUE(WaitShown("librariesPage"));
    ASSERT_TRUE(WaitFor([this] { return Library().userLibraryEntries().size() == 1; }));
    EXPECT_FALSE(Find("userLibraryRename")->property("enabled").toBool());
    ASSERT_TRUE(ClickRow("userLibrariesList", 0));
    Screenshot(QStringLiteral("library_user_page"));
    ASSERT_TRUE(Click("userLibraryRename"));
    ASSERT_TRUE(WaitShown("userLibraryNameDialog"));
    EXPECT_EQ(Text("userLibraryNameDialogHeading"), QStringLiteral("Rename Input library entry"));
    ASSERT_TRUE(TypeValue("userLibraryNameDialogField", "Lead Vox", &shown));
    EXPECT_TRUE(WaitGone("userLibraryNameDialog"));
    EXPECT_TRUE(WaitFor([this] { return Names(LIBRARY_ENTRY_INPUT) == QStringList{"Lead Vox"}; }));
    EXPECT_TRUE(QFile::exists(cLibraryManager::EntryPath(true, LIBRARY_ENTRY_INPUT, "Lead Vox")));
    EXPECT_TRUE(WaitFor([this] { return Find("userLibraryDelete")->property("enabled").toBool(); }));

    // The export's choice: OK waits for a ticked entry.
    ASSERT_TRUE(Click("exportLibraries"));
    ASSERT_TRUE(WaitShown("exportLibraryPopup"));
    EXPECT_TRUE(ShowsText("exportLibraryPopup", "Select libraries to include in export"));
    QObject* okCancel = Find("librarySelectionOKCancel");
    ASSERT_NE(okCancel, nullptr);
    EXPECT_FALSE(okCancel->property("okEnabled").toBool());
    ASSERT_TRUE(Click("librarySelectAll"));
    EXPECT_TRUE(WaitFor([okCancel] { return okCancel->property("okEnabled").toBool(); }));
    Screenshot(QStringLiteral("library_export_popup"));
    ASSERT_TRUE(ClickRow("librarySelectionList", 0, 30));   // the row's text toggles it back
    EXPECT_TRUE(WaitFor([okCancel] { return !okCancel->property("okEnabled").toBool(); }));
    ASSERT_TRUE(Click("cancelButton"));
    ASSERT_TRUE(WaitGone("exportLibraryPopup"));

    ASSERT_TRUE(Click("userLibraryDelete"));
    ASSERT_TRUE(WaitShown("userLibraryDeleteConfirm"));
    EXPECT_TRUE(ShowsText("userLibraryDeleteConfirm", "About to delete Input library entry 'Lead Vox'\n\nAre you sure?"));
    ASSERT_TRUE(Click("okButton"));
    EXPECT_TRUE(WaitFor([this] { return Library().userLibraryEntries().isEmpty(); }));
    EXPECT_FALSE(QFile::exists(cLibraryManager::EntryPath(true, LIBRARY_ENTRY_INPUT, "Lead Vox")));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

TEST_F(E2ELibrary, ExportedPresetsImportBackThroughTheDialogWhoseButtonsAndKeysAnswer)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX16Button")));
    // Two presets of the unit's first input, stored from the unit.
    Library().storeLibraryEntry(0, -1, -1, true, LIBRARY_ENTRY_GATE, QStringLiteral("Vocal Gate"));
    ASSERT_TRUE(WaitFor([this] { return !Library().busy() && Names(LIBRARY_ENTRY_GATE).contains("Vocal Gate"); }));
    Library().storeLibraryEntry(0, -1, -1, true, LIBRARY_ENTRY_INPUT, QStringLiteral("Lead Vocal"));
    ASSERT_TRUE(WaitFor([this] { return !Library().busy() && Names(LIBRARY_ENTRY_INPUT).contains("Lead Vocal"); }));
    QString const gatePath = cLibraryManager::EntryPath(true, LIBRARY_ENTRY_GATE, "Vocal Gate");
    QString const inputPath = cLibraryManager::EntryPath(true, LIBRARY_ENTRY_INPUT, "Lead Vocal");
    QByteArray const gateFile = ReadFile(gatePath);
    QByteArray const inputFile = ReadFile(inputPath);
    ASSERT_GT(gateFile.size(), 3);
    QByteArray const gate = Status("Gate Input Channel 01");

    // Both exported through the page.
    ASSERT_TRUE(Click("tabSystem"));
    ASSERT_TRUE(Click("systemTabLibraries"));
    ASSERT_TRUE(WaitShown("librariesPage"));
    ASSERT_TRUE(WaitFor([this] { return Library().userLibraryEntries().size() == 2; }));
    ASSERT_TRUE(Click("exportLibraries"));
    ASSERT_TRUE(WaitShown("exportLibraryPopup"));
    ASSERT_TRUE(ClickIn("exportLibraryPopup", "librarySelectAll"));
    ASSERT_TRUE(ClickIn("exportLibraryPopup", "okButton"));
    ASSERT_TRUE(WaitFileDialog());
    QString const archive = TmpDir() + QStringLiteral("/Presets.lba");
    ASSERT_TRUE(ChooseInFileDialog(archive));
    EXPECT_EQ(TakeMainDialog(), QStringLiteral("Export complete"));
    ASSERT_TRUE(QFile::exists(archive));
    Library().deleteLibraryEntry(LIBRARY_ENTRY_GATE, QStringLiteral("Vocal Gate"));
    Library().deleteLibraryEntry(LIBRARY_ENTRY_INPUT, QStringLiteral("Lead Vocal"));
    ASSERT_TRUE(WaitFor([this] { return Library().userLibraryEntries().isEmpty(); }));

    // The choice answers once the archive is read; Cancel takes nothing.
    ASSERT_TRUE(ChooseArchive(archive));
    EXPECT_TRUE(ShowsText("importLibraryPopup", "Select libraries to import"));
    EXPECT_EQ(Library().archiveLibraryEntries().size(), 2);
    Screenshot(QStringLiteral("library_import_popup"));
    ASSERT_TRUE(ClickIn("importLibraryPopup", "cancelButton"));
    EXPECT_TRUE(WaitGone("importLibraryPopup"));
    EXPECT_TRUE(Library().archiveLibraryEntries().isEmpty());
    EXPECT_TRUE(Library().userLibraryEntries().isEmpty());
    EXPECT_TRUE(WaitFor([] { return ImportFolders().isEmpty(); })) << ImportFolders().join(' ').toStdString();

    // Escape takes nothing either.
    ASSERT_TRUE(ChooseArchive(archive));
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_TRUE(WaitGone("importLibraryPopup"));
    EXPECT_TRUE(Library().archiveLibraryEntries().isEmpty());
    EXPECT_TRUE(Library().userLibraryEntries().isEmpty());

    // OK imports the ticked entries byte for byte.
    ASSERT_TRUE(ChooseArchive(archive));
    ASSERT_TRUE(ClickIn("importLibraryPopup", "librarySelectAll"));
    ASSERT_TRUE(ClickIn("importLibraryPopup", "okButton"));
    EXPECT_TRUE(WaitGone("importLibraryPopup"));
    EXPECT_EQ(TakeMainDialog(), QStringLiteral("Library import complete"));
    EXPECT_EQ(ReadFile(gatePath), gateFile);
    EXPECT_EQ(ReadFile(inputPath), inputFile);
    EXPECT_TRUE(WaitFor([this] { return Library().userLibraryEntries().size() == 2; }));
    EXPECT_TRUE(WaitFor([] { return ImportFolders().isEmpty(); })) << ImportFolders().join(' ').toStdString();

    // The imported gate is the one stored: changed on the unit, it comes back from the entry.
    ASSERT_TRUE(SendToUnit("Gate Input Channel 01 - Intermediate", 0x1001, Word(12345)));
    ASSERT_TRUE(WaitFor([&] { return Status("Gate Input Channel 01") != gate; }));
    EXPECT_EQ(Library().recallLibraryEntry(0, -1, -1, true, LIBRARY_ENTRY_GATE, QStringLiteral("Vocal Gate"), true),
              QString());
    EXPECT_TRUE(WaitFor([&] { return Status("Gate Input Channel 01") == gate; }));

    // The same again asks before it overwrites; its Cancel leaves the choice open and answering.
    ASSERT_TRUE(ChooseArchive(archive));
    ASSERT_TRUE(ClickIn("importLibraryPopup", "librarySelectAll"));
    ASSERT_TRUE(ClickIn("importLibraryPopup", "okButton"));
    ASSERT_TRUE(WaitShown("importCollisionConfirm"));
    Screenshot(QStringLiteral("library_import_collision"));
    ASSERT_TRUE(ClickIn("importCollisionConfirm", "cancelButton"));
    EXPECT_TRUE(WaitGone("importCollisionConfirm"));
    EXPECT_TRUE(Shown("importLibraryPopup"));
    QObject* okCancel = FindNamed(Find("importLibraryPopup"), "librarySelectionOKCancel");
    ASSERT_NE(okCancel, nullptr);
    ASSERT_TRUE(ClickIn("importLibraryPopup", "libraryDeselectAll"));
    EXPECT_TRUE(WaitFor([okCancel] { return !okCancel->property("okEnabled").toBool(); }));
    ASSERT_TRUE(ClickIn("importLibraryPopup", "cancelButton"));
    EXPECT_TRUE(WaitGone("importLibraryPopup"));
    EXPECT_EQ(ReadFile(gatePath), gateFile);

    // A file that is no archive says so, and the page answers after it.
    QString const junk = TmpDir() + QStringLiteral("/Junk.lba");
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an archive");
    }
    ASSERT_TRUE(Click("importLibraries"));
    ASSERT_TRUE(WaitFileDialog());
    ASSERT_TRUE(ChooseInFileDialog(junk));
    EXPECT_TRUE(TakeMainDialog(60000).startsWith(QStringLiteral("Library import failed\n")));
    EXPECT_FALSE(Shown("importLibraryPopup"));
    EXPECT_TRUE(WaitGone("busyOverlay"));
    EXPECT_TRUE(Click("exportLibraries"));
    EXPECT_TRUE(WaitShown("exportLibraryPopup"));
    EXPECT_TRUE(ClickIn("exportLibraryPopup", "cancelButton"));
    EXPECT_TRUE(WaitGone("exportLibraryPopup"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace

} // namespace test_e2e_library
