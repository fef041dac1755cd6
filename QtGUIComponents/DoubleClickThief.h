#pragma once
// A QML item that takes double clicks and right clicks away from the text field inside it, so
// that the enclosing control can select all of its text or open a copy-and-paste menu
// ("DoubleClickThief" of the module "Brindlet" 1.0).
#include <QQuickItem>

class cDoubleClickThief : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool stealDoubleClick READ stealDoubleClick WRITE setStealDoubleClick NOTIFY stealDoubleClickChanged)
    Q_PROPERTY(bool stealRightClick READ stealRightClick WRITE setStealRightClick NOTIFY stealRightClickChanged)
public:
    explicit cDoubleClickThief(QQuickItem* parent = nullptr);

    bool stealDoubleClick() const { return mStealDoubleClick; }
    // Stores the value and emits the notify signal, also for an equal value.
    void setStealDoubleClick(bool steal);
    bool stealRightClick() const { return mStealRightClick; }
    void setStealRightClick(bool steal);

signals:
    void doubleClicked();
    void rightMouseClicked();
    void stealDoubleClickChanged();
    void stealRightClickChanged();

protected:
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;

private:
    bool mStealDoubleClick = true;
    bool mStealRightClick = false;
};
