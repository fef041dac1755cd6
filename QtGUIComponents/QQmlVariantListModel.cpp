/*
 * Keeps a QVariantList in step with the views attached to it. Edits that add, remove or move rows
 * turn away bad or empty input first, change the list between the matching begin and end calls,
 * and then, where the length changed, let UpdateCount refresh the cached count. Edits of a single
 * value emit dataChanged for that row instead. QML binds to the cached count, while the range
 * checks use the list itself.
 */
#include "QtGUIComponents/QQmlVariantListModel.h"

QQmlVariantListModel::QQmlVariantListModel(QObject* parent) : QAbstractListModel(parent)
{
    mRoles.insert(VARIANT_ROLE, QByteArrayLiteral("qtVariant"));
}

int QQmlVariantListModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : mItems.count();
}

QVariant QQmlVariantListModel::data(QModelIndex const& index, int role) const
{
    int const row = index.row();
    if (role != VARIANT_ROLE || row < 0 || row >= mItems.count())
        return QVariant();
    return mItems.at(row);
}

bool QQmlVariantListModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    int const row = index.row();
    if (role != VARIANT_ROLE || row < 0 || row >= mItems.count())
        return false;
    mItems[row] = value;
    emit dataChanged(index, index, {VARIANT_ROLE});
    return true;
}

QHash<int, QByteArray> QQmlVariantListModel::roleNames() const { return mRoles; }

// Runs after the end call, so a handler of countChanged already finds the new rows in place;
// comparing with the cached value keeps the signal silent when the length is the same.
void QQmlVariantListModel::UpdateCount()
{
    if (mCount != mItems.count()) {
        mCount = mItems.count();
        emit countChanged(mCount);
    }
}

void QQmlVariantListModel::clear()
{
    // An empty list would give the row range 0 to -1, which beginRemoveRows does not accept.
    if (mItems.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, mItems.count() - 1);
    mItems.clear();
    endRemoveRows();
    UpdateCount();
}

int QQmlVariantListModel::count() const { return mCount; }

bool QQmlVariantListModel::isEmpty() const { return mItems.isEmpty(); }

void QQmlVariantListModel::append(QVariant const& item) { insert(mItems.count(), item); }

void QQmlVariantListModel::prepend(QVariant const& item) { insert(0, item); }

void QQmlVariantListModel::insert(int idx, QVariant const& item)
{
    if (idx < 0 || idx > mItems.count())
        return;
    beginInsertRows(QModelIndex(), idx, idx);
    mItems.insert(idx, item);
    endInsertRows();
    UpdateCount();
}

void QQmlVariantListModel::appendList(QVariantList const& itemList) { insertList(mItems.count(), itemList); }

void QQmlVariantListModel::prependList(QVariantList const& itemList)
{
    if (itemList.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, itemList.count() - 1);
    // Each item in turn goes to the front, so the block ends up reversed.
    for (QVariant const& item : itemList)
        mItems.prepend(item);
    endInsertRows();
    UpdateCount();
}

void QQmlVariantListModel::insertList(int idx, QVariantList const& itemList)
{
    if (itemList.isEmpty() || idx < 0 || idx > mItems.count())
        return;
    // The range is inclusive: three values at idx 2 announce rows 2 to 4, and the loop puts value
    // i at row 2 + i, so their order is kept.
    beginInsertRows(QModelIndex(), idx, idx + itemList.count() - 1);
    for (int i = 0; i < itemList.count(); ++i)
        mItems.insert(idx + i, itemList.at(i));
    endInsertRows();
    UpdateCount();
}

void QQmlVariantListModel::replace(int pos, QVariant const& item)
{
    if (pos < 0 || pos >= mItems.count())
        return;
    mItems[pos] = item;
    QModelIndex const i = index(pos);
    emit dataChanged(i, i, {VARIANT_ROLE});
}

void QQmlVariantListModel::move(int idx, int pos)
{
    int const n = mItems.count();
    if (idx == pos || idx < 0 || idx >= n || pos < 0 || pos >= n)
        return;
    // Views take the destination as the row the item is put in front of.
    beginMoveRows(QModelIndex(), idx, idx, QModelIndex(), pos > idx ? pos + 1 : pos);
    // QList::move takes the final row, unlike the call above: moving row 1 to row 3 announces
    // destination 4 but passes 3 here.
    mItems.move(idx, pos);
    endMoveRows();
}

void QQmlVariantListModel::remove(int idx)
{
    if (idx < 0 || idx >= mItems.count())
        return;
    beginRemoveRows(QModelIndex(), idx, idx);
    mItems.removeAt(idx);
    endRemoveRows();
    UpdateCount();
}

QVariant QQmlVariantListModel::get(int idx) const
{
    // An idx outside the list gives an invalid QVariant, which QML sees as undefined.
    return (idx >= 0 && idx < mItems.count()) ? mItems.at(idx) : QVariant();
}

QVariantList QQmlVariantListModel::list() const { return mItems; }
