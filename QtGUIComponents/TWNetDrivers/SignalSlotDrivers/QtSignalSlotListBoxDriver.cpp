/*
 * Maps a list of switch values to indexes, with the stored switch value as the selection and a
 * finer position beside it for encoder movement. Network writes, deltas and GUI selections all
 * pass through Store, which updates the position under the list mutex and signals after releasing
 * it. Items have to be added before an index, a delta or SetValue can select them.
 */
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotListBoxDriver.h"

#include <cmath>

cQtSignalSlotListBoxDriver::cQtSignalSlotListBoxDriver(char const* name, UBYTE pollDivisor, bool scan,
                                                       QObject* parent)
    : QObject(parent), cQtSwitchDriverBase(pollDivisor, scan)
{
    if (name)
        setNetObjectName(QString::fromLocal8Bit(name), scan);
}

cQtSignalSlotListBoxDriver::~cQtSignalSlotListBoxDriver() { DestroyDriver(); }

void cQtSignalSlotListBoxDriver::AddItem(UBYTE value)
{
    QMutexLocker lock(&mListMutex);
    mValues.append(value);
}

void cQtSignalSlotListBoxDriver::Clear()
{
    QMutexLocker lock(&mListMutex);
    mValues.clear();
    mPosition = 0;
}

int cQtSignalSlotListBoxDriver::GetCount() const
{
    QMutexLocker lock(&mListMutex);
    return mValues.size();
}

int cQtSignalSlotListBoxDriver::GetCurrentIndex() const
{
    QMutexLocker lock(&mListMutex);
    return mValues.indexOf(StoredValue());
}

void cQtSignalSlotListBoxDriver::Store(UBYTE value, int position)
{
    {
        // The scope ends before the signals: a directly connected slot may call GetCurrentIndex,
        // which takes this non-recursive mutex again. A value that isn't in the list leaves the
        // position alone.
        QMutexLocker lock(&mListMutex);
        int const index = mValues.indexOf(value);
        if (position >= 0)
            mPosition = position;
        else if (index >= 0)
            mPosition = index * POSITION_STEPS;
    }
    // The position has already moved by now, so small deltas add up even while the selected value
    // stays the same.
    if (!StoreValue(value))
        return;
    emit ValueChanged(value);
    emit CurrentIndexChanged();
}

void cQtSignalSlotListBoxDriver::WriteSwitch(UBYTE value) { Store(value); }

void cQtSignalSlotListBoxDriver::WriteSwitchDelta(SWORD delta)
{
    UBYTE value;
    int position;
    {
        QMutexLocker lock(&mListMutex);
        int const count = mValues.size();
        if (count == 0)
            return;
        // Longer lists move faster per delta. With 5 items a step is 12, so from position 0 ten
        // single deltas reach 120 and stay on index 0, and the eleventh reaches 132 and selects
        // index 1.
        int step = count == 1 ? 1 : 3 * (count - 1);
        if (step > POSITION_STEPS)
            step = POSITION_STEPS;
        int const end = POSITION_STEPS * (count - 1);
        position = mPosition + delta * step;
        if (position < 0)
            position = 0;
        if (position > end)
            position = end;
        // The clamping above keeps the rounded index within 0 to count - 1.
        int const index = static_cast<int>(std::lround(static_cast<double>(position) / POSITION_STEPS));
        value = mValues.at(index);
    }
    Store(value, position);   // keeps the fraction of an index the delta reached
}

void cQtSignalSlotListBoxDriver::SetCurrentIndex(int index)
{
    UBYTE value;
    {
        QMutexLocker lock(&mListMutex);
        if (index < 0 || index >= mValues.size())
            return;
        value = mValues.at(index);
    }
    Store(value);
}

void cQtSignalSlotListBoxDriver::SetValue(UBYTE value)
{
    {
        QMutexLocker lock(&mListMutex);
        if (!mValues.contains(value))
            return;
    }
    Store(value);
}
