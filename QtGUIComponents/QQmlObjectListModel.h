#pragma once
// The generic QML list model over QObject-derived items. Its roles are the item class's Qt
// properties (role 257 + property index, "objectName" first) plus "qtObject" (256) for the
// item itself; a notifying property's change updates exactly its row and role. The model
// becomes the parent (owner) of items that had none and deletes them, deferred, when they are
// removed. QML reaches the list interface (count, get, append, move, map, ...) through
// QQmlObjectListModelBase; backend code uses the typed interface of the template.
#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QList>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSet>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <QtGlobal>

class QQmlObjectListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    static constexpr int OBJECT_ROLE = Qt::UserRole;          // 256, "qtObject"
    static constexpr int FIRST_PROPERTY_ROLE = Qt::UserRole + 1; // 257 + property index

    explicit QQmlObjectListModelBase(QObject* parent = nullptr) : QAbstractListModel(parent) {}

public slots:
    virtual int size() const = 0;
    virtual int count() const = 0;
    virtual bool isEmpty() const = 0;
    virtual bool contains(QObject* item) const = 0;
    virtual int indexOf(QObject* item) const = 0;
    virtual int roleForName(QByteArray const& name) const = 0;
    virtual void clear() = 0;
    virtual void append(QObject* item) = 0;
    virtual void prepend(QObject* item) = 0;
    virtual void insert(int idx, QObject* item) = 0;
    virtual void move(int idx, int pos) = 0;
    virtual void remove(QObject* item) = 0;
    virtual void remove(int idx) = 0;
    virtual QObject* get(int idx) const = 0;
    virtual QObject* get(QString const& uid) const = 0;
    virtual QObject* getFirst() const = 0;
    virtual QObject* getLast() const = 0;
    virtual QVariantList toVarArray() const = 0;
    virtual void map(QJSValue Function) = 0;

protected slots:
    virtual void onItemPropertyChanged() = 0;

signals:
    void countChanged();
};

template <class T>
class QQmlObjectListModel : public QQmlObjectListModelBase
{
public:
    explicit QQmlObjectListModel(QObject* parent = nullptr, QByteArray const& displayRole = QByteArray(),
                                 QByteArray const& uidRole = QByteArray())
        : QQmlObjectListModelBase(parent),
          mUidRoleName(uidRole),
          mDisplayRoleName(displayRole),
          mMetaObject(T::staticMetaObject)
    {
        static QSet<QByteArray> const blacklist = {"id", "index", "class", "model", "modelData"};
        mHandler = metaObject()->method(metaObject()->indexOfMethod("onItemPropertyChanged()"));
        if (!mDisplayRoleName.isEmpty())
            mRoles.insert(Qt::DisplayRole, QByteArrayLiteral("display"));
        mRoles.insert(OBJECT_ROLE, QByteArrayLiteral("qtObject"));
        for (int i = 0; i < mMetaObject.propertyCount(); ++i) {
            QMetaProperty const property = mMetaObject.property(i);
            QByteArray const name(property.name());
            int const role = FIRST_PROPERTY_ROLE + i;
            if (blacklist.contains(name)) {
                qWarning("Can't have %s as a role name in QQmlObjectListModel<%s>", name.constData(),
                         mMetaObject.className());
                continue;
            }
            mRoles.insert(role, name);
            if (property.hasNotifySignal())
                mNotifyToRoles[property.notifySignalIndex()].append(role);
        }
    }

    // ---- model interface
    // A flat list: rows under the root only.
    int rowCount(QModelIndex const& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : mItems.count();
    }
    QVariant data(QModelIndex const& index, int role) const override
    {
        T* item = at(index.row());
        QByteArray const name = RoleName(role);
        if (item == nullptr || name.isEmpty())
            return QVariant();
        if (role == OBJECT_ROLE)
            return QVariant::fromValue(static_cast<QObject*>(item));
        return item->property(name.constData());
    }
    bool setData(QModelIndex const& index, QVariant const& value, int role) override
    {
        T* item = at(index.row());
        QByteArray const name = RoleName(role);
        if (item == nullptr || role == OBJECT_ROLE || name.isEmpty())
            return false;
        return item->setProperty(name.constData(), value);
    }
    QHash<int, QByteArray> roleNames() const override { return mRoles; }

    // ---- QML interface
    int size() const override { return mCount; }
    int count() const override { return mCount; }
    bool isEmpty() const override { return mItems.isEmpty(); }
    bool contains(QObject* item) const override { return mItems.contains(qobject_cast<T*>(item)); }
    int indexOf(QObject* item) const override { return mItems.indexOf(qobject_cast<T*>(item)); }
    int roleForName(QByteArray const& name) const override { return mRoles.key(name, -1); }
    void clear() override
    {
        if (mItems.isEmpty())
            return;
        beginRemoveRows(QModelIndex(), 0, mItems.count() - 1);
        for (T* item : qAsConst(mItems))
            if (item != nullptr)
                LetGo(item);
        mItems.clear();
        endRemoveRows();
        UpdateCount();
    }
    void append(QObject* item) override { insert(mItems.count(), qobject_cast<T*>(item)); }
    void prepend(QObject* item) override { insert(0, qobject_cast<T*>(item)); }
    void insert(int idx, QObject* item) override { insert(idx, qobject_cast<T*>(item)); }
    // Moves the item at idx in front of the item now at pos (pos = count: to the end).
    // Out-of-range positions, and moves that change nothing, are ignored without notification.
    void move(int idx, int pos) override
    {
        int const n = mItems.count();
        if (idx < 0 || idx >= n || pos < 0 || pos > n || pos == idx || pos == idx + 1)
            return;
        beginMoveRows(QModelIndex(), idx, idx, QModelIndex(), pos);
        mItems.move(idx, idx < pos ? pos - 1 : pos);
        endMoveRows();
    }
    void remove(QObject* item) override
    {
        T* t = qobject_cast<T*>(item);
        if (t != nullptr)
            remove(mItems.indexOf(t));
    }
    void remove(int idx) override
    {
        if (idx < 0 || idx >= mItems.count())
            return;
        beginRemoveRows(QModelIndex(), idx, idx);
        T* item = mItems.takeAt(idx);
        if (item != nullptr)
            LetGo(item);
        endRemoveRows();
        UpdateCount();
    }
    QObject* get(int idx) const override { return at(idx); }
    QObject* get(QString const& uid) const override { return getByUid(uid); }
    QObject* getFirst() const override { return first(); }
    QObject* getLast() const override { return last(); }
    QVariantList toVarArray() const override
    {
        QVariantList list;
        list.reserve(mItems.count());
        for (T* item : mItems)
            list.append(QVariant::fromValue(item));
        return list;
    }
    void map(QJSValue Function) override
    {
        QJSEngine* engine = qjsEngine(this);
        if (engine == nullptr || !Function.isCallable())
            return;
        QList<T*> const items = mItems; // the function may change the list
        for (T* item : items)
            Function.call(QJSValueList{engine->newQObject(item)});
    }

    // ---- typed interface for backend code
    T* at(int idx) const { return (idx >= 0 && idx < mItems.count()) ? mItems.at(idx) : nullptr; }
    T* first() const { return mItems.isEmpty() ? nullptr : mItems.first(); }
    T* last() const { return mItems.isEmpty() ? nullptr : mItems.last(); }
    T* getByUid(QString const& uid) const { return mUidIndex.value(uid, nullptr); }
    QList<T*> const& toList() const { return mItems; }
    bool contains(T* item) const { return mItems.contains(item); }
    int indexOf(T* item) const { return mItems.indexOf(item); }
    void append(T* item) { insert(mItems.count(), item); }
    void prepend(T* item) { insert(0, item); }
    // Refused without notification when idx lies outside 0..count or the item is null.
    void insert(int idx, T* item)
    {
        if (item == nullptr || idx < 0 || idx > mItems.count())
            return;
        beginInsertRows(QModelIndex(), idx, idx);
        mItems.insert(idx, item);
        TakeIn(item);
        endInsertRows();
        UpdateCount();
    }
    // One insertion for the whole batch; null entries stay in the list but are not taken in.
    void append(QList<T*> const& items)
    {
        if (items.isEmpty())
            return;
        int const first = mItems.count();
        beginInsertRows(QModelIndex(), first, first + items.count() - 1);
        mItems.append(items);
        for (T* item : items)
            if (item != nullptr)
                TakeIn(item);
        endInsertRows();
        UpdateCount();
    }
    void remove(T* item)
    {
        if (item != nullptr)
            remove(mItems.indexOf(item));
    }
    // Makes the list the target by removing and inserting single rows, so that the rows
    // kept keep what QML made for them. The items the list and the target share must be in
    // the same order in both; the target holds no null and no item twice.
    void syncTo(QList<T*> const& target)
    {
        QSet<T*> const wanted(target.begin(), target.end());
        for (int i = mItems.count() - 1; i >= 0; --i)
            if (!wanted.contains(mItems.at(i)))
                remove(i);
        for (int i = 0; i < target.count(); ++i)
            if (at(i) != target.at(i))
                insert(i, target.at(i));
    }

protected:
    void onItemPropertyChanged() override
    {
        T* item = qobject_cast<T*>(sender());
        int const row = mItems.indexOf(item);
        QVector<int> const changed = mNotifyToRoles.value(senderSignalIndex());
        if (row >= 0 && !changed.isEmpty()) {
            QModelIndex const i = index(row);
            QVector<int> roles = changed;
            for (int role : changed)
                if (!mDisplayRoleName.isEmpty() && mRoles.value(role) == mDisplayRoleName)
                    roles.append(Qt::DisplayRole);
            emit dataChanged(i, i, roles);
        }
        if (item != nullptr && !mUidRoleName.isEmpty())
            for (int role : changed)
                if (mRoles.value(role) == mUidRoleName)
                    IndexUid(item);
    }

private:
    QByteArray RoleName(int role) const
    {
        return role == Qt::DisplayRole ? mDisplayRoleName : mRoles.value(role);
    }

    void TakeIn(T* item)
    {
        if (item->parent() == nullptr)
            item->setParent(this);
        QMetaObject const* itemMeta = item->metaObject();
        for (auto it = mNotifyToRoles.constBegin(); it != mNotifyToRoles.constEnd(); ++it)
            QObject::connect(item, itemMeta->method(it.key()), this, mHandler, Qt::UniqueConnection);
        if (!mUidRoleName.isEmpty())
            IndexUid(item);
    }

    void LetGo(T* item)
    {
        QObject::disconnect(item, nullptr, this, nullptr);
        QObject::disconnect(this, nullptr, item, nullptr);
        if (!mUidRoleName.isEmpty())
            RemoveUid(item);
        if (item->parent() == this)
            item->deleteLater();
    }

    void RemoveUid(T* item)
    {
        for (auto it = mUidIndex.begin(); it != mUidIndex.end();) {
            if (it.value() == item)
                it = mUidIndex.erase(it);
            else
                ++it;
        }
    }

    void IndexUid(T* item)
    {
        RemoveUid(item);
        QString const uid = item->property(mUidRoleName.constData()).toString();
        if (!uid.isEmpty())
            mUidIndex.insert(uid, item);
    }

    void UpdateCount()
    {
        if (mCount != mItems.count()) {
            mCount = mItems.count();
            emit countChanged();
        }
    }

    int mCount = 0;
    QByteArray mUidRoleName;
    QByteArray mDisplayRoleName;
    QMetaObject mMetaObject;
    QMetaMethod mHandler;
    QHash<int, QByteArray> mRoles;
    // Notify-signal index -> the roles of the properties it notifies (several properties may
    // share one signal; a change updates all of them).
    QHash<int, QVector<int>> mNotifyToRoles;
    QList<T*> mItems;
    QHash<QString, T*> mUidIndex;
};
