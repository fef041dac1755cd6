#pragma once
// The label of one control box on a controller page: what the key, lamp or continuous control
// of the layer being configured is set to. Owned by the slot mirror that fills it.
#include <QColor>
#include <QObject>
#include <QString>

class cIPCItemDisplay : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour NOTIFY colourChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString altText READ altText NOTIFY textChanged)
public:
    explicit cIPCItemDisplay(QObject* parent);

    QColor colour() const { return mColour; }
    QString text() const { return mText; }
    QString altText() const { return mAltText; }
    // Emits textChanged every time: the pages redraw on it after any refresh.
    void SetTexts(QString const& text, QString const& altText);

signals:
    void colourChanged();
    void textChanged();

private:
    QColor mColour;
    QString mText;
    QString mAltText;
};
