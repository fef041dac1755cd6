#pragma once
// A controller strip's LCD as QML draws it ("LCDScreen", property driver): border, north
// widget, the two middle lines, the east fader and meter and the south widget, laid out in
// proportion to the item's size and redrawn on every change the driver reports. Without a
// driver only the empty screen is drawn.
#include "SystemManager/IPController/QtSignalSlotLCDScreenDriver.h"

#include <QPointer>
#include <QQuickPaintedItem>

class cLCDScreenItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(cQtSignalSlotLCDScreenDriver* driver READ driver WRITE setDriver NOTIFY driverChanged)
public:
    // The font of every screen text (the nearest the system has when it is missing).
    static constexpr char const* FONT_FAMILY = "Arial Narrow";

    explicit cLCDScreenItem(QQuickItem* parent = nullptr);
    ~cLCDScreenItem() override;

    cQtSignalSlotLCDScreenDriver* driver() const { return mDriver; }
    void setDriver(cQtSignalSlotLCDScreenDriver* driver);

    void paint(QPainter* painter) override;

    // The whole screen for state at size, from (0, 0): what paint draws, also without an item.
    static void PaintScreen(QPainter& painter, QSizeF size, cQtSignalSlotLCDScreenDriver::sState const& state);
    // Where each area lies at size (the test and the layout share them).
    static QRectF NorthArea(QSizeF size);
    static QRectF MidArea(QSizeF size);
    static QRectF EastArea(QSizeF size);
    static QRectF SouthArea(QSizeF size);

signals:
    void driverChanged();

private:
    QPointer<cQtSignalSlotLCDScreenDriver> mDriver;
    QMetaObject::Connection mConnection;
};
