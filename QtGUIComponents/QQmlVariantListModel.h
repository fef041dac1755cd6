#pragma once
// A QML list model over plain values (numbers, strings, anything a QVariant holds), served
// through the one role "qtVariant". Backends fill it from code; QML repeats over it.
#include <QAbstractListModel>
#include <QVariant>
#include <QVariantList>

class QQmlVariantListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    static constexpr int VARIANT_ROLE = Qt::UserRole; // 256

    explicit QQmlVariantListModel(QObject* parent = nullptr);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    void clear();
    int count() const;
    bool isEmpty() const;
    void append(QVariant const& item);
    void prepend(QVariant const& item);
    // Positions outside 0..count are refused without any notification.
    void insert(int idx, QVariant const& item);
    void appendList(QVariantList const& itemList);
    void prependList(QVariantList const& itemList);
    void insertList(int idx, QVariantList const& itemList);
    void replace(int pos, QVariant const& item);
    // Moves the item at idx so that it ends up at row pos; either outside the list: refused.
    void move(int idx, int pos);
    void remove(int idx);
    QVariant get(int idx) const;
    QVariantList list() const;

signals:
    void countChanged(int count);

private:
    void UpdateCount();

    int mCount = 0;
    QVariantList mItems;
    QHash<int, QByteArray> mRoles;
};
