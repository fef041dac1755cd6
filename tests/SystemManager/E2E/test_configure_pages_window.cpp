// The Configure page of the real main window with an offline ZRX-16 connected: the zone
// configuration chosen in its dialog reaches the unit and comes back, and a show file saved
// through the page's own file dialog restores that configuration after it was changed. The
// scenes of the show are the offline unit's own.
#include "E2EMainWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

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
        WaitFor([this] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 5000);
        cE2EMainWindow::TearDown();
    }

    QList<int> Ways(QList<int> first)
    {
        while (first.size() < M)
            first << 0;
        return first;
    }
    bool Holds(int zones, QList<int> const& ways)
    {
        return SM().numberOfZones() == zones && SM().zonesXOverConfig() == ways;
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

    // Four zones, the first with a two-way crossover, chosen with the mouse.
    ASSERT_TRUE(Click("zonesConfigButton"));
    ASSERT_TRUE(WaitShown("zonesConfigDialog"));
    for (int guard = 0; guard < M && Text("zonesCountText") != "4"; ++guard) {
        bool const up = Text("zonesCountText").toInt() < 4;
        ASSERT_TRUE(Click(up ? "zonesUpButton" : "zonesDownButton"));
    }
    ASSERT_EQ(Text("zonesCountText"), "4");
    for (int zone = 0; zone < 4; ++zone)
        ASSERT_TRUE(Click(QStringLiteral("ways_%1_%2").arg(zone).arg(zone == 0 ? 2 : 0)));
    ASSERT_TRUE(Click("okButton"));
    ASSERT_TRUE(WaitFor([&] { return Holds(4, Ways({2})); }, 10000));
    EXPECT_TRUE(WaitGone("zonesConfigDialog", 5000));
    EXPECT_FALSE(SM().isBusy());
    Screenshot("configure_zones_applied");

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
    QList<bool> mono;
    for (int p = 0; p < M / 2; ++p)
        mono << false;
    SM().setZonesConfig(2, mono, Ways({0, 3}));
    ASSERT_TRUE(WaitFor([&] { return Holds(2, Ways({0, 3})) && !SM().isBusy(); }, 10000));
    ASSERT_TRUE(Click("restoreConfigButton"));
    EXPECT_TRUE(SM().isBusy());
    ASSERT_TRUE(WaitFileDialog());
    ASSERT_TRUE(ChooseInFileDialog(show));
    ASSERT_NO_FATAL_FAILURE(FinishRestore());
    EXPECT_TRUE(WaitFor([&] { return Holds(4, Ways({2})); }, 10000))
        << SM().numberOfZones() << " zones";
}

} // namespace
