#pragma once
// The direct-output settings every input shares: where the direct outputs tap the channel
// (the source point) and whether they follow the channel's fader and mute, or also the
// control groups'. Four switch drivers link both ways, with sync, to the unit's "Global Direct
// Outputs"; the source point shows to QML as an index into the offered tap points. Each
// input's own direct-output level is its strip's driver. GUI thread only.
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtBooleanSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class cDirectOutFormBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(cQtBooleanSwitchDriver* followAllSwitch READ followAllSwitch CONSTANT)
    Q_PROPERTY(cQtBooleanSwitchDriver* followChFader READ followChFader CONSTANT)
    Q_PROPERTY(cQtBooleanSwitchDriver* followChMute READ followChMute CONSTANT)
    Q_PROPERTY(QStringList sourcePoints READ sourcePoints CONSTANT)
    Q_PROPERTY(int sourceIndex READ sourceIndex WRITE setSourceIndex NOTIFY sourceIndexChanged)
public:
    static constexpr UWORD SOURCE_POINT = 0x1000;
    static constexpr UWORD FOLLOW_FADER = 0x1001;
    static constexpr UWORD FOLLOW_MUTE = 0x1002;
    static constexpr UWORD FOLLOW_ALL = 0x1003;

    // unitPrefix: the connected unit's path and a slash, empty for the in-process unit.
    cDirectOutFormBackend(char const* unitPrefix, QObject* parent);
    ~cDirectOutFormBackend() override;

    QString UnitPrefix() const { return QString::fromLatin1(mUnitPrefix); }
    cQtBooleanSwitchDriver* followAllSwitch() const { return mFollowAll; }
    cQtBooleanSwitchDriver* followChFader() const { return mFollowFader; }
    cQtBooleanSwitchDriver* followChMute() const { return mFollowMute; }
    cQtIntegerSwitchDriver* SourceDriver() const { return mSource; }
    // (name, value sent) of every offered tap point, in order.
    static QList<QPair<QString, int>> const& SourcePointList();
    static QStringList sourcePoints();
    int sourceIndex() const { return mSourceIndex; }
    // An index outside the list is logged and ignored.
    void setSourceIndex(int index);

    // Makes the four links again, or removes them.
    void CreateAssignments(bool remove);
    // Destroys the drivers' network objects; the backend stays until deleted.
    void DestroyDrivers();
    bool DriversDestroyed() const { return !mSource; }

signals:
    void sourceIndexChanged();

public slots:
    void SetSourcePoint();
    void SetSourceIndex(int value);

private:
    QByteArray const mUnitPrefix;
    cQtBooleanSwitchDriver* mFollowAll = nullptr;
    cQtBooleanSwitchDriver* mFollowFader = nullptr;
    cQtBooleanSwitchDriver* mFollowMute = nullptr;
    cQtIntegerSwitchDriver* mSource = nullptr;
    int mSourceIndex = 0;
};
