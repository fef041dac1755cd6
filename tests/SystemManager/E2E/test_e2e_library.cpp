// The preset library through the real main window on an offline ZRX-16: an input's settings
// stored from the library popup of its name column, changed on the unit and recalled from the
// popup; then the entry on the unit page's "User Libraries" tab, renamed and deleted there.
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

} // namespace

} // namespace test_e2e_library
