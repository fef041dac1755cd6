// The grid control's cell layer painted into an image: each cell's colour, text and crosspoint
// level where its row and column put it at the layer's offset and zoom, nothing for hidden
// cells or cells outside the bounds, and the picture following the cells' and drivers' own
// change signals (a moved cell, a new colour, a level, a mute, new drivers, a deleted cell).
#include "PainterChecks.h"

#include "QtGUIComponents/qml/GridCellLayer.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <memory>

#include <gtest/gtest.h>

namespace test_grid_cell_layer {

namespace
{

class cTestDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit cTestDriver(QVariant value) : mValue(value) {}
    QVariant value() const { return mValue; }
    void setValue(QVariant value)
    {
        mValue = value;
        emit valueChanged();
    }
signals:
    void valueChanged();

private:
    QVariant mValue;
};

class cTestCell : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int row MEMBER mRow NOTIFY changed)
    Q_PROPERTY(int column MEMBER mColumn NOTIFY changed)
    Q_PROPERTY(bool displayed MEMBER mDisplayed NOTIFY changed)
    Q_PROPERTY(QColor colour MEMBER mColour NOTIFY changed)
    Q_PROPERTY(QColor textColour MEMBER mTextColour NOTIFY changed)
    Q_PROPERTY(QString text MEMBER mText NOTIFY changed)
    Q_PROPERTY(QObject* faderDriver MEMBER mFader NOTIFY driversChanged)
    Q_PROPERTY(QObject* muteSwitchDriver MEMBER mMute NOTIFY driversChanged)
public:
    cTestCell(int row, int column, QColor colour) : mRow(row), mColumn(column), mColour(colour) {}
    void Set(char const* name, QVariant const& value)
    {
        setProperty(name, value);
        if (QByteArray(name).endsWith("Driver"))
            emit driversChanged();
        else
            emit changed();
    }
signals:
    void changed();
    void driversChanged();

private:
    int mRow;
    int mColumn;
    bool mDisplayed = true;
    QColor mColour;
    QColor mTextColour = Qt::white;
    QString mText;
    QObject* mFader = nullptr;
    QObject* mMute = nullptr;
};

class cGridCellLayerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PainterChecks::InitFonts(); }
    void SetUp() override
    {
        mLayer.setSize(QSizeF(370, 370));   // ten cells each way at zoom 1
    }
    void Show(std::vector<cTestCell*> const& cells)
    {
        QList<QObject*> objects;
        for (cTestCell* c : cells)
            objects.append(c);
        mLayer.setCells(QVariant::fromValue(objects));
        mLayer.WatchVisibleCells();   // the polish a window gives before its next frame
    }
    QImage Paint()
    {
        mLayer.WatchVisibleCells();
        QImage image(370, 370, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        mLayer.paint(&painter);
        return image;
    }
    // A point of cell (row, column) at zoom 1 and no offset, dx and dy from its centre.
    static QColor At(QImage const& image, int row, int column, int dx = 0, int dy = 0)
    {
        return image.pixelColor(37 * column + 18 + dx, 37 * row + 18 + dy);
    }
    static int LightPoints(QImage const& image, int row, int column)
    {
        int n = 0;
        for (int y = 37 * row + 2; y < 37 * row + 35; ++y)
            for (int x = 37 * column + 2; x < 37 * column + 35; ++x)
                n += image.pixelColor(x, y).lightness() > 200 ? 1 : 0;
        return n;
    }

    cGridCellLayer mLayer;
};

TEST_F(cGridCellLayerTest, CellsArePaintedWhereTheirPlacesPutThemAndFollowTheirChanges)
{
    cTestCell a(0, 0, Qt::red), b(2, 4, Qt::green), hidden(1, 1, Qt::blue), outside(3, 12, Qt::yellow);
    hidden.Set("displayed", false);
    a.Set("text", QStringLiteral("32"));
    Show({&a, &b, &hidden, &outside});
    EXPECT_EQ(mLayer.drawnCells(), 2);
    EXPECT_EQ(mLayer.cellAt(2, 4), &b);
    EXPECT_EQ(mLayer.cellAt(2, 5), nullptr);

    QImage image = Paint();
    EXPECT_TRUE(PainterChecks::Near(At(image, 0, 0, -14, -14), Qt::red));
    EXPECT_TRUE(PainterChecks::Near(At(image, 2, 4), Qt::green));
    EXPECT_TRUE(PainterChecks::Near(At(image, 1, 1), Qt::black));
    EXPECT_EQ(LightPoints(image, 0, 0), 0);   // no text unless asked for

    mLayer.setShowText(true);
    image = Paint();
    EXPECT_GT(LightPoints(image, 0, 0), 10);
    EXPECT_EQ(LightPoints(image, 2, 4), 0);   // a cell without text

    // The cells' own changes: a move, a new colour, shown again.
    b.Set("column", 6);
    EXPECT_EQ(mLayer.cellAt(2, 6), &b);
    EXPECT_EQ(mLayer.cellAt(2, 4), nullptr);
    a.Set("colour", QColor(Qt::magenta));
    hidden.Set("displayed", true);
    image = Paint();
    EXPECT_TRUE(PainterChecks::Near(At(image, 2, 4), Qt::black));
    EXPECT_TRUE(PainterChecks::Near(At(image, 2, 6), Qt::green));
    EXPECT_TRUE(PainterChecks::Near(At(image, 0, 0, -14, -14), Qt::magenta));
    EXPECT_TRUE(PainterChecks::Near(At(image, 1, 1), Qt::blue));

    // Zoomed out by half and panned by one cell: cell (2, 6) at (2 * 37 - 37) / 2 down.
    mLayer.setCellScale(0.5);
    mLayer.setOffsetX(37);
    image = Paint();
    EXPECT_TRUE(PainterChecks::Near(image.pixelColor(int((6 * 37 - 37) * 0.5) + 9, 37 + 9), Qt::green));
    EXPECT_EQ(mLayer.drawnCells(), 3);   // the first column out of view, the far one in
    outside.Set("colour", QColor(Qt::white));   // watched since it came into view
    image = Paint();
    EXPECT_TRUE(PainterChecks::Near(image.pixelColor(int((12 * 37 - 37) * 0.5) + 9, 3 * 37 / 2 + 9), Qt::white));
    mLayer.setCellScale(1);
    mLayer.setOffsetX(0);

    // A deleted cell is drawn no more; a new list replaces the old one whole.
    {
        auto gone = std::make_unique<cTestCell>(5, 5, Qt::cyan);
        Show({&a, gone.get()});
        EXPECT_EQ(mLayer.drawnCells(), 2);
    }
    EXPECT_EQ(mLayer.drawnCells(), 1);
    EXPECT_EQ(mLayer.cellAt(5, 5), nullptr);
    b.Set("row", 7);   // not listed any more: no effect
    EXPECT_EQ(mLayer.cellAt(7, 6), nullptr);
}

TEST_F(cGridCellLayerTest, CrosspointsShowTheirLevelAndMuteFromTheirDrivers)
{
    QColor const back(0x66, 0x66, 0x66), lit(0xDD, 0xDD, 0xDD), mutedBack(0x66, 0, 0), mutedLit(0xDD, 0, 0);
    cTestCell cell(1, 1, Qt::red);
    cTestDriver fader(0.5), mute(false);
    cell.Set("faderDriver", QVariant::fromValue<QObject*>(&fader));
    cell.Set("muteSwitchDriver", QVariant::fromValue<QObject*>(&mute));
    Show({&cell});
    mLayer.setCrosspoints(true);

    struct sCase {
        double level;
        bool muted;
        QColor top, bottom;
    };
    for (sCase const& c : std::vector<sCase>{{0.5, false, back, lit},
                                             {1.0, false, lit, lit},
                                             {0.0, false, back, back},
                                             {0.5, true, mutedBack, mutedLit},
                                             {7.0, false, lit, lit}}) {   // clamped to the top
        fader.setValue(c.level);
        mute.setValue(c.muted);
        QImage const image = Paint();
        EXPECT_TRUE(PainterChecks::Near(At(image, 1, 1, 0, -12), c.top)) << c.level << " " << c.muted;
        EXPECT_TRUE(PainterChecks::Near(At(image, 1, 1, 0, 12), c.bottom)) << c.level << " " << c.muted;
    }

    // New drivers are followed and the old ones no longer are; without drivers it is white.
    cTestDriver otherFader(0.0);
    cell.Set("faderDriver", QVariant::fromValue<QObject*>(&otherFader));
    fader.setValue(1.0);
    mute.setValue(false);
    QImage image = Paint();
    EXPECT_TRUE(PainterChecks::Near(At(image, 1, 1, 0, -12), back));
    EXPECT_TRUE(PainterChecks::Near(At(image, 1, 1, 0, 12), back));
    cell.Set("faderDriver", QVariant::fromValue<QObject*>(nullptr));
    cell.Set("muteSwitchDriver", QVariant::fromValue<QObject*>(nullptr));
    image = Paint();
    EXPECT_TRUE(PainterChecks::Near(At(image, 1, 1), Qt::white));
    mLayer.setCrosspoints(false);
    image = Paint();
    EXPECT_TRUE(PainterChecks::Near(At(image, 1, 1), Qt::red));
}

} // namespace

}  // namespace test_grid_cell_layer

#include "test_grid_cell_layer.moc"
