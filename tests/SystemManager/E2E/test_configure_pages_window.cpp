// The Configure page of the real main window with an offline ZRX-16 connected: the zone
// configuration chosen in its popup (the number of zones in the window's numbered picker, a
// stereo pair, the ways per zone) reaches the unit and comes back, and a show file saved
// through the page's own file dialog restores that configuration after it was changed. The
// scenes of the show are the offline unit's own. The show-file dialogs open where the user
// left them, kept in the program's settings file; a restore is confirmed before anything is
// read, and every save and restore ends with the main dialog saying how it went. A show saved
// from an offline ZRX-64 holds its settings, and its restore brings them back.
#include "E2EMainWindow.h"
#include "OfflineUnit.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneInputCrossBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/PEQ/PEQBandDriverInterface.h"
#include "SystemManager/ShowFileFormat.h"
#include "Common/Scene.h"
#include "TWNet/Core/ValueConversions.h"
#include "QtGUIComponents/AdaptingCCDriver.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace test_configure_pages_window {

namespace {

constexpr int M = 16;

QByteArray Contents(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ConfigurePagesWindow : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        SM().disconnectFromUnit();
        WaitFor([this] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, UI_WAIT_MS);
        cE2EMainWindow::TearDown();
    }

    QList<int> Ways(QList<int> first)
    {
        while (first.size() < M)
            first << 0;
        return first;
    }
    QList<bool> Pairs(QList<int> const& stereo)
    {
        QList<bool> flags;
        for (int p = 0; p < M / 2; ++p)
            flags << stereo.contains(p);
        return flags;
    }
    bool Holds(int zones, QList<int> const& ways, QList<bool> const& pairs)
    {
        return SM().numberOfZones() == zones && SM().zonesXOverConfig() == ways && SM().zonesStereoConfig() == pairs;
    }
    // Clicks the centre of the first shown and enabled item under root for which the test holds.
    bool ClickUnder(QObject* root, std::function<bool(QObject*)> const& test, int ms = 5000)
    {
        QQuickItem* item = nullptr;
        bool const ready = WaitFor(
            [&] {
                item = qobject_cast<QQuickItem*>(
                    FindIn(root, [&](QObject* o) { return test(o) && Shown(o) && o->property("enabled").toBool(); }));
                return item != nullptr;
            },
            ms);
        if (!ready)
            return false;
        QPointF const centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
        return true;
    }
    // The number of zones, chosen in the window's numbered picker.
    bool ChooseZones(int zones)
    {
        if (!Click("numberOfZonesButton") || !WaitShown("gridSelectionPopup", UI_WAIT_MS))
            return false;
        QString const number = QString::number(zones);
        bool const chosen = ClickUnder(Find("gridSelectionPopup"), [&](QObject* o) {
            auto* cell = o->property("item").value<QObject*>();
            return o->objectName().startsWith("cell") && cell && cell->property("text").toString() == number;
        });
        return chosen && WaitGone("gridSelectionPopup", UI_WAIT_MS) && Text("numberOfZonesButton") == number;
    }
    // A zone's ways, chosen in its drop-down.
    bool ChooseWays(int zone, int ways)
    {
        QString const combo = QStringLiteral("waysCombo_%1").arg(zone);
        if (!Click(combo))
            return false;
        QObject* list = Find(combo)->property("popup").value<QObject*>();
        QString const text = QString::number(ways);
        if (!WaitFor([&] { return Shown(list); }, UI_WAIT_MS) ||
            !ClickUnder(list, [&](QObject* o) { return o->property("text").toString() == text; }))
            return false;
        return WaitFor([&] { return !Shown(list); }, UI_WAIT_MS) &&
               Find(combo)->property("button").value<QObject*>()->property("text").toString() == text;
    }
    // The main dialog's message once it shows, closed with its OK; empty when it never showed.
    QString TakeMainDialog(int ms = 60000)
    {
        if (!WaitFor([this] { return Shown("mainDialog") && !SM().isBusy(); }, ms))
            return QString();
        QString const text = Text("mainDialogText");
        if (!Click("mainDialogOkButton") || !WaitGone("mainDialog", UI_WAIT_MS))
            return QString();
        return text;
    }
    // Answers the restore's confirmation with its OK or its Cancel.
    bool AnswerRestore(bool go)
    {
        QString const button = go ? "okButton" : "cancelButton";
        return WaitShown("restoreConfirmPopup") &&
               ClickUnder(Find("restoreConfirmPopup"), [&](QObject* o) { return o->objectName() == button; }) &&
               WaitGone("restoreConfirmPopup", UI_WAIT_MS);
    }
    // The folder the shown file dialog is in, once it is open.
    QString FileDialogFolder()
    {
        if (!WaitFileDialog())
            return QString();
        // The folder is given just after the dialog opened.
        WaitFor([] { return false; }, 200);
        return ShownFileDialog() ? QDir(ShownFileDialog()->directory()).absolutePath() : QString();
    }
    // Answers the restore options dialog when the show offers optional parts.
    void FinishRestore()
    {
        ASSERT_TRUE(WaitFor([this] { return Shown("restoreOptionsPopup") || !SM().restoringConfig(); }, 60000));
        if (Shown("restoreOptionsPopup"))
            ASSERT_TRUE(Click("okButton"));
        ASSERT_TRUE(WaitFor([this] { return !SM().restoringConfig() && !SM().isBusy(); }, 60000));
    }
};

TEST_F(ConfigurePagesWindow, ZonesFromTheDialogAndAShowFileSavedAndRestoredThroughThePage)
{
    SM().runOfflineDunmole();
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit() && !SM().isBusy(); }, 60000));
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(WaitShown("unitConfigManagement"));

    // Ten zones with zones 3/4 a pair, zone 1 and the pair with two-way crossovers, chosen
    // with the mouse: all 16 mixes in use.
    ASSERT_TRUE(Click("zonesConfigButton"));
    ASSERT_TRUE(WaitShown("zonesConfigDialog"));
    ASSERT_TRUE(ChooseZones(12));
    ASSERT_TRUE(Click("numberOfZonesButton"));
    ASSERT_TRUE(WaitShown("gridSelectionPopup"));
    Screenshot("configure_zones_picker");
    // The picker's Close leaves the number as it was.
    ASSERT_TRUE(ClickUnder(Find("gridSelectionPopup"), [](QObject* o) { return o->objectName() == "cancelButton"; }));
    ASSERT_TRUE(WaitGone("gridSelectionPopup"));
    EXPECT_EQ(Text("numberOfZonesButton"), "12");
    ASSERT_TRUE(ChooseZones(10));
    EXPECT_TRUE(Shown("stereoPair_4"));
    EXPECT_FALSE(Shown("stereoPair_5"));
    for (int pair = 0; pair < 5; ++pair) {
        QString const toggle = QStringLiteral("stereoPair_%1").arg(pair);
        if (Item(toggle)->property("value").toBool() != (pair == 1))
            ASSERT_TRUE(Click(toggle));
    }
    Screenshot("configure_zones_stereo_pairs");

    ASSERT_TRUE(Click("speakerProcessingTab"));
    ASSERT_TRUE(WaitShown("waysCombo_0"));
    EXPECT_EQ(Text("waysLabel_2"), "3/4:");
    EXPECT_FALSE(Shown("waysCombo_3"));
    EXPECT_FALSE(Shown("waysCombo_10"));
    for (int zone : {0, 1, 2, 4, 5, 6, 7, 8, 9})
        ASSERT_TRUE(ChooseWays(zone, zone == 0 || zone == 2 ? 2 : 0)) << "zone " << zone + 1;
    EXPECT_EQ(Text("spareChannelsText"), "0");
    // Four ways more on zone 5 do not fit: the count reads -4 in red and OK is not offered.
    ASSERT_TRUE(ChooseWays(4, 4));
    EXPECT_EQ(Text("spareChannelsText"), "-4");
    EXPECT_EQ(Find("spareChannelsText")->property("color").value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(Item("zonesOkButton")->isEnabled());
    Screenshot("configure_zones_speaker_processing_short");
    ASSERT_TRUE(ChooseWays(4, 0));
    EXPECT_EQ(Text("spareChannelsText"), "0");
    Screenshot("configure_zones_speaker_processing");
    ASSERT_TRUE(Click("zonesOkButton"));
    ASSERT_TRUE(WaitFor([&] { return Holds(10, Ways({2, 0, 2, 2}), Pairs({1})); }, 10000));
    EXPECT_TRUE(WaitGone("zonesConfigDialog", UI_WAIT_MS));
    EXPECT_FALSE(SM().isBusy());
    Screenshot("configure_zones_applied");

    // Opened again, the popup shows the unit's configuration.
    ASSERT_TRUE(Click("zonesConfigButton"));
    ASSERT_TRUE(WaitShown("zonesConfigDialog"));
    EXPECT_EQ(Text("numberOfZonesButton"), "10");
    EXPECT_EQ(Text("spareChannelsText"), "0");
    EXPECT_EQ(Text("waysLabel_2"), "3/4:");
    ASSERT_TRUE(Click("zonesCancelButton"));
    EXPECT_TRUE(WaitGone("zonesConfigDialog", UI_WAIT_MS));

    // Saved through the page: busy while the file is chosen, the name given the extension.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const show = folder.filePath("show.cfg");
    ASSERT_TRUE(Click("saveConfigButton"));
    EXPECT_TRUE(SM().isBusy());
    ASSERT_TRUE(WaitFileDialog());
    ASSERT_TRUE(ChooseInFileDialog(folder.filePath("show")));
    if (WaitShown("saveOptionsPopup", 2000))
        ASSERT_TRUE(Click("okButton"));
    ASSERT_TRUE(WaitFor([&] { return !SM().writingConfig() && !SM().isBusy() && QFileInfo(show).size() > 0; }, 60000));
    EXPECT_EQ(TakeMainDialog(), "Configuration saved to\n" + QDir::toNativeSeparators(show));

    // Saving over it asks first, and "No" keeps the show as it was.
    QByteArray const saved = Contents(show);
    ASSERT_TRUE(Click("saveConfigButton"));
    ASSERT_TRUE(WaitFileDialog());
    int asked = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->button(QMessageBox::No)) {
                ++asked;
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            }
    });
    answer.start(100);
    EXPECT_FALSE(ChooseInFileDialog(show));   // still open after each "No"
    answer.stop();
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(CancelFileDialog());
    EXPECT_FALSE(SM().isBusy());
    EXPECT_EQ(Contents(show), saved);

    // Another configuration on the unit, then the show restored through the page.
    SM().setZonesConfig(2, Pairs({}), Ways({0, 3}));
    ASSERT_TRUE(WaitFor([&] { return Holds(2, Ways({0, 3}), Pairs({})) && !SM().isBusy(); }, 10000));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    ASSERT_TRUE(Click("restoreConfigButton"));
    EXPECT_TRUE(SM().isBusy());
    ASSERT_TRUE(WaitFileDialog());
    ASSERT_TRUE(ChooseInFileDialog(show));
    ASSERT_TRUE(AnswerRestore(true));
    ASSERT_NO_FATAL_FAILURE(FinishRestore());
    EXPECT_TRUE(WaitFor([&] { return Holds(10, Ways({2, 0, 2, 2}), Pairs({1})); }, 10000))
        << SM().numberOfZones() << " zones";
    EXPECT_EQ(TakeMainDialog(), "Configuration restored from\nshow.cfg");
}

// The two show-file dialogs share one folder: the documents folder at first, then where a show
// was last chosen, read from the settings file (another run's folder is where they open). A
// restore asks before it replaces the unit's settings, a "Cancel" reads nothing, and the main
// dialog ends each save and restore with what was done or what failed.
TEST_F(ConfigurePagesWindow, ShowFileDialogsKeepTheirFolderAndEverySaveAndRestoreReportsItsEnd)
{
    SM().runOfflineDunmole();
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit() && !SM().isBusy(); }, 60000));
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(WaitShown("unitConfigManagement"));
    QString const documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));   // an account that has one
    QTemporaryDir folder;
    QTemporaryDir other;
    ASSERT_TRUE(folder.isValid() && other.isValid());
    QString const show = QDir(folder.path()).absoluteFilePath("first.cfg");

    ASSERT_TRUE(Click("saveConfigButton"));
    EXPECT_EQ(FileDialogFolder(), QDir(documents).absolutePath());
    ASSERT_TRUE(ChooseInFileDialog(show));
    if (WaitShown("saveOptionsPopup", 2000))
        ASSERT_TRUE(Click("okButton"));
    EXPECT_EQ(TakeMainDialog(), "Configuration saved to\n" + QDir::toNativeSeparators(show));
    ASSERT_GT(QFileInfo(show).size(), 0);
    // Kept on disk, for the next run.
    QString const settingsFile = QSettings().fileName();
    QByteArray const stored = Contents(settingsFile);
    EXPECT_TRUE(stored.contains(QDir(folder.path()).absolutePath().toUtf8())) << stored.toStdString();

    // The restore dialog opens where the show went; the confirmation names the show, and its
    // Cancel leaves the unit alone and nothing busy.
    ASSERT_TRUE(Click("restoreConfigButton"));
    EXPECT_EQ(FileDialogFolder(), QDir(folder.path()).absolutePath());
    ASSERT_TRUE(ChooseInFileDialog(show));
    ASSERT_TRUE(WaitShown("restoreConfirmPopup"));
    Screenshot("configure_restore_confirm");
    EXPECT_TRUE(ShowsText("restoreConfirmPopup", "Restore \"first.cfg\"?\n\nAll of the unit's current settings will be "
                                                 "replaced by the configuration's."));
    EXPECT_TRUE(SM().isBusy());
    ASSERT_TRUE(AnswerRestore(false));
    EXPECT_FALSE(SM().isBusy());
    EXPECT_FALSE(SM().restoringConfig());
    EXPECT_FALSE(Shown("mainDialog"));

    // A truncated show, confirmed: refused, with the reason.
    QByteArray const whole = Contents(show);
    QString const truncated = QDir(folder.path()).absoluteFilePath("truncated.cfg");
    {
        QFile file(truncated);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(whole.left(whole.size() / 2));
    }
    ASSERT_TRUE(Click("restoreConfigButton"));
    ASSERT_TRUE(WaitFileDialog());
    ASSERT_TRUE(ChooseInFileDialog(truncated));
    ASSERT_TRUE(AnswerRestore(true));
    EXPECT_EQ(TakeMainDialog(), QString::fromLatin1(nShowFile::RESTORE_DAMAGED_TEXT));
    EXPECT_FALSE(SM().restoringConfig());

    // The whole show, confirmed: restored, and said so.
    ASSERT_TRUE(Click("restoreConfigButton"));
    ASSERT_TRUE(WaitFileDialog());
    ASSERT_TRUE(ChooseInFileDialog(show));
    ASSERT_TRUE(AnswerRestore(true));
    ASSERT_NO_FATAL_FAILURE(FinishRestore());
    EXPECT_EQ(TakeMainDialog(), "Configuration restored from\nfirst.cfg");

    // A save that cannot be written there says so in the window.
    QString const notAFolder = QDir(folder.path()).absoluteFilePath("file");
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    SM().setBusy(true);   // as the page does before its dialog
    SM().writeConfig(QUrl::fromLocalFile(notAFolder + "/show.cfg"), 0);
    EXPECT_EQ(TakeMainDialog(), QString::fromLatin1(nShowFile::SAVE_FAILED_TEXT));

    // The folder another run of the program kept is where the dialogs open.
    QByteArray changed = Contents(settingsFile);
    changed.replace(QDir(folder.path()).absolutePath().toUtf8(), QDir(other.path()).absolutePath().toUtf8());
    {
        QFile file(settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(changed);
    }
    ASSERT_TRUE(Click("saveConfigButton"));
    EXPECT_EQ(FileDialogFolder(), QDir(other.path()).absolutePath());
    EXPECT_TRUE(CancelFileDialog());
    EXPECT_FALSE(SM().isBusy());
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

// The record names of a scene's data, in their order; empty when a record runs past the data.
QStringList RecordNames(cSceneData const& data)
{
    QStringList names;
    UBYTE const* bytes = data.GetDataBuffer();
    ULONG offset = 0;
    while (offset + 2 <= data.GetUsedLength()) {
        ULONG const length = (ULONG(bytes[offset]) << 8) | bytes[offset + 1];
        if (offset + 2 + length > data.GetUsedLength())
            return {};
        names << QString::fromLatin1(reinterpret_cast<char const*>(bytes + offset + 2));
        offset += 2 + length;
    }
    return names;
}

// A show saved through the page holds the unit's settings, and its restore brings them back:
// an input's mic-pre gain, a crosspoint and a PEQ band set on an offline ZRX-64, saved, set
// otherwise, and restored read as saved on the unit and on the pages. The show's current
// settings hold a record of every object the unit keeps in them, the unit-wide ones included.
TEST_F(ConfigurePagesWindow, AShowHoldsTheUnitsSettingsAndItsRestoreBringsThemBack)
{
    constexpr int INPUT = 2;   // input 3
    constexpr int ZONE = 1;    // zone 2
    constexpr UWORD CROSSPOINT = UWORD((INPUT << 6) + ZONE);
    constexpr int BAND = 2;
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX64Button")));
    cParamHubCCDriver* gain = Mirror("Unit Analogue Input, Number 03", 6)->CCDriverForParam(0x1001, 0, 65535, false, false);
    cParamHub* mixer = Mirror("Mixer", 33504);
    cParamHubBoolDriver* assign = mixer->BoolDriverForParam(UWORD(0x5000 + CROSSPOINT));
    cParamHubCCDriver* level = mixer->CCDriverForParam(UWORD(0x2000 + CROSSPOINT), 0, 65535, false, false);
    cParamHubCCDriver* band =
        Mirror("Parametric EQ, Input Channel 03 - Intermediate", 62)->CCDriverForParam(UWORD(0x1006 + BAND), 0, 65535, false, false);
    ASSERT_TRUE(WaitForBuilder());
    cInputChannelBackend* strip = SM().inputChannelBackend(INPUT);
    ASSERT_NE(strip, nullptr);

    struct sValues {
        int gain, level, band;
    };
    auto const set = [&](sValues const& v) {
        cSyscallMessagesPollLocker lock;
        gain->setValueUWORD(UWORD(v.gain));
        assign->setValue(true);
        level->setValueUWORD(UWORD(v.level));
        band->setValueUWORD(UWORD(v.band));
    };
    // What the unit holds, as the test's own hubs and the pages' drivers read it.
    auto const holds = [&](sValues const& v) {
        cZoneInputCrossBackend* crosspoint = SM().zoneInputCrossBackend(ZONE, INPUT);
        return gain->networkValue() == v.gain && level->networkValue() == v.level && band->networkValue() == v.band &&
               strip->micPreGainDriver()->GetValue() == v.gain && crosspoint && crosspoint->faderDriver() &&
               crosspoint->faderDriver()->networkValue() == v.level &&
               GainToUWORD(strip->bandDriverInterface()->GetGain(BAND)) == v.band;
    };
    sValues const saved{GainToUWORD(40 * 256), 30000, GainToUWORD(-6 * 256)};
    sValues const other{GainToUWORD(20 * 256), 12000, GainToUWORD(5 * 256)};
    set(saved);
    ASSERT_TRUE(WaitFor([&] { return holds(saved); }, 20000))
        << gain->networkValue() << " " << level->networkValue() << " " << band->networkValue();

    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(WaitShown("unitConfigManagement"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const show = folder.filePath("settings.cfg");
    ASSERT_TRUE(Click("saveConfigButton"));
    ASSERT_TRUE(WaitFileDialog());
    ASSERT_TRUE(ChooseInFileDialog(folder.filePath("settings")));
    if (WaitShown("saveOptionsPopup", 2000))
        ASSERT_TRUE(Click("okButton"));
    ASSERT_TRUE(WaitFor([&] { return !SM().writingConfig() && !SM().isBusy() && QFileInfo(show).size() > 0; }, 120000));
    EXPECT_EQ(TakeMainDialog(), "Configuration saved to\n" + QDir::toNativeSeparators(show));

    // The show's current settings: the unit's own scene of everything it keeps.
    {
        cShowFileReader reader;
        ASSERT_TRUE(reader.Open(show)) << reader.LastError().toStdString();
        QFile file(reader.ArchiveFolder() + "/CurrentSettings.dat");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        cUnitScene current;
        ASSERT_TRUE(current.ReadSceneFile(file));
        QStringList names = RecordNames(current.mSceneData);
        for (char const* name : {"Unit Analogue Input, Number 01", "Unit Analogue Input, Number 12", "Mixer",
                                 "Channel Mapper", "Parametric EQ, Input Channel 03", "Parametric EQ, Input Channel 64",
                                 "Compressor side chain, Input Channel 64", "Limiter, Zone 01",
                                 "Unit Mirobus Analogue Input, Number 01", "Scheduled Events Manager",
                                 "Playback Manager", "Global Direct Outputs", "Unit Scene Manager",
                                 "Signal Generator 08", "Metering Repeater"})
            EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
        EXPECT_GT(names.size(), 64 * 12) << "a record for every block of every input at least";
        EXPECT_EQ(names.removeDuplicates(), 0);
        reader.Close();
    }

    set(other);
    ASSERT_TRUE(WaitFor([&] { return holds(other); }, 20000));
    ASSERT_TRUE(Click("restoreConfigButton"));
    ASSERT_TRUE(WaitFileDialog());
    ASSERT_TRUE(ChooseInFileDialog(show));
    ASSERT_TRUE(AnswerRestore(true));
    ASSERT_NO_FATAL_FAILURE(FinishRestore());
    EXPECT_EQ(TakeMainDialog(), "Configuration restored from\nsettings.cfg");
    EXPECT_TRUE(WaitFor([&] { return holds(saved); }, 60000))
        << gain->networkValue() << " " << level->networkValue() << " " << band->networkValue();
}

} // namespace

}  // namespace test_configure_pages_window
