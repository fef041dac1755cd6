#pragma once
// A list selection as a switch value: each list index stands for one switch value (UBYTE);
// the current index is the one whose value is the current value. A delta (from an encoder)
// moves through the list in 1/256 of an index.
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSwitchDriverBase.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

class cQtSignalSlotListBoxDriver : public QObject, public cQtSwitchDriverBase<cQtSignalSlotListBoxDriver>
{
    Q_OBJECT
    Q_PROPERTY(QString netObjectName READ netObjectName WRITE setNetObjectNameProperty NOTIFY netObjectNameChanged)
    Q_PROPERTY(int currentIndex READ GetCurrentIndex WRITE SetCurrentIndex NOTIFY CurrentIndexChanged)
    Q_PROPERTY(int Value READ GetValue NOTIFY ValueChanged)
public:
    static constexpr int POSITION_STEPS = 256;   // per list index

    explicit cQtSignalSlotListBoxDriver(char const* name = nullptr, UBYTE pollDivisor = QML_POLL_DIVISOR,
                                        bool scan = true, QObject* parent = nullptr);
    ~cQtSignalSlotListBoxDriver() override;

    // Adds the value of the next list index; Clear empties the list.
    void AddItem(UBYTE value);
    void Clear();
    int GetCount() const;

    virtual void WriteSwitch(UBYTE value) override;
    // Moves by delta x a step (3 x (count - 1), at most 256; 1 for a single item) in 1/256
    // of an index, within the list, and selects the nearest index.
    virtual void WriteSwitchDelta(SWORD delta) override;

    int GetValue() const { return StoredValue(); }
    // The index whose value is the current value, -1 when none.
    int GetCurrentIndex() const;

public slots:
    void SetCurrentIndex(int index);
    // Accepted only when the value is one of the list's values.
    void SetValue(UBYTE value);

signals:
    void SwitchRead(int Value);
    void ValueChanged(int Value);
    void CurrentIndexChanged();
    void netObjectNameChanged();

private:
    // Stores the value and reports it; the position becomes the given one, or (-1) the
    // value's index.
    void Store(UBYTE value, int position = -1);

    mutable QMutex mListMutex;   // the list is filled on the GUI thread, read on both
    QVector<UBYTE> mValues;
    int mPosition = 0;
};
