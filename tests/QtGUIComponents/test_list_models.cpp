// The generic object list model and the variant list model: roles from properties, change
// notifications, ownership, and positions outside the list refused without notifications.
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "QtGUIComponents/QQmlVariantListModel.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// An item class with a blacklisted property ("model") between ordinary ones. It stays in the
// global namespace: the model's warnings name it, and a case checks that name.
class cTestListItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int model READ model CONSTANT)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int fixed READ fixed CONSTANT)
public:
    // Without a parent argument the item starts parentless, the state in which the model takes
    // ownership on append.
    explicit cTestListItem(QString name = QString(), int value = 0, QObject* parent = nullptr)
        : QObject(parent), mName(std::move(name)), mValue(value)
    {
    }
    QString name() const { return mName; }
    void setName(QString const& n)
    {
        // An unchanged value emits nothing, so a test that counts notifications must write a
        // different value to see one.
        if (n != mName) {
            mName = n;
            emit nameChanged();
        }
    }
    // The property exists to occupy a place between "name" and "value" in the meta-object, so the
    // tests can check that skipping it does not shift later role numbers.
    int model() const { return 0; }
    int value() const { return mValue; }
    void setValue(int v)
    {
        if (v != mValue) {
            mValue = v;
            emit valueChanged();
        }
    }
    // Has no notify signal, so it covers a role that can be read but never announces a change.
    int fixed() const { return 42; }

signals:
    void nameChanged();
    void valueChanged();

private:
    QString mName;
    int mValue;
};

namespace test_list_models {

namespace
{
// Collects the Qt warnings written while it lives.
class cWarningCollector
{
public:
    // The shared list is emptied before the handler goes in, so a collector starts without
    // messages from an earlier test. A second collector alive at the same time would wipe the
    // messages of the first.
    cWarningCollector() { sMessages.clear(), mPrevious = qInstallMessageHandler(&Handler); }
    // Puts back the handler found at construction; nested collectors would therefore have to end
    // in reverse order.
    ~cWarningCollector() { qInstallMessageHandler(mPrevious); }
    QStringList const& Messages() const { return sMessages; }
    // The warnings other than the expected one about the blacklisted "model" property.
    QStringList Unexpected() const
    {
        // Filters by the start of the text. What remains includes failures of
        // QAbstractItemModelTester, which in Warning mode arrive as Qt warnings.
        QStringList others;
        for (QString const& m : sMessages)
            if (!m.startsWith("Can't have model as a role name"))
                others.append(m);
        return others;
    }

private:
    // Qt takes a plain function pointer here, which is why the method and the list it fills are
    // static. Debug and info messages are dropped, and nothing is passed on to the previous
    // handler.
    static void Handler(QtMsgType type, QMessageLogContext const&, QString const& text)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            sMessages.append(text);
    }
    static QStringList sMessages;
    QtMessageHandler mPrevious;
};
QStringList cWarningCollector::sMessages;

// Every structural notification a model can send, counted.
struct sModelSignals {
    // The spies record signal arguments by meta type, so the types carried by layoutChanged must
    // be registered before the spies are built.
    explicit sModelSignals(QAbstractItemModel* model)
        : registered(RegisterTypes()),
          inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved),
          moved(model, &QAbstractItemModel::rowsMoved),
          reset(model, &QAbstractItemModel::modelReset),
          layout(model, &QAbstractItemModel::layoutChanged),
          changed(model, &QAbstractItemModel::dataChanged)
    {
    }
    // A sum of zero proves silence, since counts cannot cancel out. The "about to" signals are not
    // part of it.
    int Total() const
    {
        return inserted.count() + removed.count() + moved.count() + reset.count() + layout.count() + changed.count();
    }
    // Returns a value only so that it can run from a member initialiser.
    static bool RegisterTypes()
    {
        qRegisterMetaType<QList<QPersistentModelIndex>>();
        qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
        return true;
    }
    // Must stay declared ahead of the spies: members are initialised in declaration order,
    // whatever the order in the initialiser list.
    bool registered;
    QSignalSpy inserted, removed, moved, reset, layout, changed;
};

using tModel = QQmlObjectListModel<cTestListItem>;

// Gives the names in row order, so one comparison checks both content and order.
QStringList Names(tModel const& model)
{
    QStringList names;
    for (cTestListItem* item : model.toList())
        names.append(item->name());
    return names;
}

// Row i gets the name "i" and the value i, which lets later checks recognise items after moves.
// The items are parentless, so the model owns them, and they go in with a single append.
void Fill(tModel& model, int n)
{
    QList<cTestListItem*> items;
    for (int i = 0; i < n; ++i)
        items.append(new cTestListItem(QString::number(i), i));
    model.append(items);
}
} // namespace

TEST(ObjectListModel, RolesAreTheItemPropertiesWithoutTheBlacklist)
{
    // The collector comes before the model so that a warning raised while the model is being built
    // is caught as well.
    cWarningCollector warnings;
    tModel model;
    QHash<int, QByteArray> const roles = model.roleNames();
    // Numbering starts at Qt::UserRole, 256, for the object itself; each property then gets 257
    // plus its meta-object index. objectName, inherited from QObject, has index 0, so "name" is
    // 258, "model" 259, "value" 260 and "fixed" 261.
    EXPECT_EQ(roles.value(256), "qtObject");
    EXPECT_EQ(roles.value(257), "objectName");
    EXPECT_EQ(roles.value(258), "name");
    EXPECT_FALSE(roles.contains(259)); // "model" keeps its number but is no role
    EXPECT_EQ(roles.value(260), "value");
    EXPECT_EQ(roles.value(261), "fixed");
    EXPECT_FALSE(roles.contains(Qt::DisplayRole));
    EXPECT_EQ(model.roleForName("value"), 260);
    EXPECT_EQ(model.roleForName("model"), -1);
    // Stops the test here on a mismatch, because first() below needs a non-empty list.
    ASSERT_EQ(warnings.Messages().size(), 1);
    EXPECT_TRUE(warnings.Messages().first().contains("Can't have model as a role name in"));
    EXPECT_TRUE(warnings.Messages().first().contains("QQmlObjectListModel<cTestListItem>"));

    // The second argument names the property that is served under Qt::DisplayRole; the model above
    // was built without it and has no such role.
    tModel withDisplay(nullptr, "name");
    EXPECT_EQ(withDisplay.roleNames().value(Qt::DisplayRole), "display");
    withDisplay.append(new cTestListItem("shown", 3));
    EXPECT_EQ(withDisplay.data(withDisplay.index(0), Qt::DisplayRole).toString(), "shown");
}

TEST(ObjectListModel, DataFollowsPropertyChangesRowAndRoleExactly)
{
    cWarningCollector warnings;
    tModel model;
    // The tester checks the model's consistency on its signals. Its findings become warnings, so
    // they fail the test only through the Unexpected() check at the end.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    Fill(model, 3);
    cTestListItem* second = model.at(1);

    EXPECT_EQ(model.data(model.index(1), 258).toString(), "1");
    EXPECT_EQ(model.data(model.index(1), 261).toInt(), 42);
    EXPECT_EQ(model.data(model.index(1), 256).value<QObject*>(), second);
    // The blacklisted property has a number, yet reading that number gives an invalid variant and
    // not the getter's 0.
    EXPECT_FALSE(model.data(model.index(1), 259).isValid());
    EXPECT_FALSE(model.data(model.index(5), 258).isValid());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    second->setValue(7);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 1);
    // Only the role of the changed property is listed, so views need not read the others again.
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{260});
    EXPECT_EQ(model.data(model.index(1), 260).toInt(), 7);

    // setData writes the property; the notify signal brings the change back.
    EXPECT_TRUE(model.setData(model.index(2), QStringLiteral("two"), 258));
    EXPECT_EQ(model.at(2)->name(), "two");
    // One more than before: setData must not send its own dataChanged on top of the one caused by
    // the notify signal, or this would be 3.
    EXPECT_EQ(changed.count(), 2);
    // Three separate refusals: the object role is read-only, row 3 lies just past the end, and 999
    // is no role.
    EXPECT_FALSE(model.setData(model.index(2), QVariant::fromValue<QObject*>(nullptr), 256));
    EXPECT_FALSE(model.setData(model.index(3), 1, 260));
    EXPECT_FALSE(model.setData(model.index(0), 1, 999));

    // A removed item no longer reaches the model.
    cTestListItem keep("kept");
    model.append(&keep);
    model.remove(&keep);
    changed.clear();
    // The value differs from the initial 0, so the item does emit valueChanged; the zero below
    // then shows that the model has stopped listening.
    keep.setValue(9);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(warnings.Unexpected().isEmpty()) << warnings.Unexpected().join("\n").toStdString();
}

TEST(ObjectListModel, OwnsParentlessItemsAndDeletesThemDeferred)
{
    tModel model;
    QObject otherParent;
    // QPointer turns null when its object is destroyed, which makes the moment of deletion
    // visible.
    QPointer<cTestListItem> owned = new cTestListItem("owned");
    QPointer<cTestListItem> foreign = new cTestListItem("foreign", 0, &otherParent);
    model.append(owned.data());
    model.append(foreign.data());
    // Append adopts an item without a parent but leaves an existing parent in place; that decides
    // who deletes it.
    EXPECT_EQ(owned->parent(), &model);
    EXPECT_EQ(foreign->parent(), &otherParent);

    model.remove(0);
    model.remove(foreign.data());
    EXPECT_FALSE(owned.isNull()); // QML may still hold it until the event loop runs
    // No event loop runs in this test, so the pending deletions have to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owned.isNull());
    EXPECT_FALSE(foreign.isNull());

    // Items still in the model go with it.
    QPointer<cTestListItem> child;
    {
        tModel scoped;
        child = new cTestListItem("child");
        scoped.append(child.data());
    }
    // Here no event is needed: the model is the QObject parent and deletes its children at once in
    // its destructor.
    EXPECT_TRUE(child.isNull());
}

TEST(ObjectListModel, OutOfRangePositionsAreRefusedWithoutNotifications)
{
    cWarningCollector warnings;
    tModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

    // Empty model.
    EXPECT_EQ(model.getFirst(), nullptr);
    EXPECT_EQ(model.getLast(), nullptr);
    EXPECT_EQ(model.get(0), nullptr);
    EXPECT_TRUE(model.toVarArray().isEmpty());

    Fill(model, 3);
    // Created after Fill, so the three initial insertions are not counted.
    sModelSignals spy(&model);
    QSignalSpy count(&model, &QQmlObjectListModelBase::countChanged);
    auto* stray = new cTestListItem("stray");
    model.insert(-1, stray);
    model.insert(4, stray);
    // Position 1 is valid, so the null pointer alone is the reason for the refusal. The cast gives
    // the null a type for choosing the overload.
    model.insert(1, static_cast<QObject*>(nullptr));
    model.append(static_cast<QObject*>(nullptr));
    // Parented to the model so that it is still cleaned up after being refused.
    model.append(new QObject(&model)); // not a cTestListItem
    model.append(QList<cTestListItem*>());
    // The source must be an existing row, 0 to 2 here. The destination names the gap in front of a
    // row, so 3 would still mean "behind the last" and 4 is the first one refused.
    model.move(-1, 0);
    model.move(3, 0);
    model.move(0, 4);
    model.move(0, -1);
    model.move(1, 1);
    model.move(1, 2); // in front of the next one: no change
    model.remove(3);
    model.remove(-1);
    model.remove(static_cast<QObject*>(nullptr));
    model.remove(static_cast<QObject*>(stray)); // not in the list
    EXPECT_EQ(spy.Total(), 0);
    EXPECT_EQ(count.count(), 0);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(Names(model), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(model.get(-1), nullptr);
    EXPECT_EQ(model.get(3), nullptr);
    EXPECT_EQ(model.getFirst(), model.at(0));
    EXPECT_EQ(model.getLast(), model.at(2));
    // A refused insert must not adopt the item either, so the test still owns it and deletes it.
    EXPECT_EQ(stray->parent(), nullptr);
    delete stray;
    EXPECT_TRUE(warnings.Unexpected().isEmpty()) << warnings.Unexpected().join("\n").toStdString();
}

TEST(ObjectListModel, MutationsNotifyExactlyTheirRows)
{
    cWarningCollector warnings;
    tModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    {
        sModelSignals spy(&model);
        QSignalSpy count(&model, &QQmlObjectListModelBase::countChanged);
        model.clear();
        EXPECT_EQ(spy.Total() + count.count(), 0);
    }
    Fill(model, 6);
    EXPECT_EQ(model.count(), 6);

    {
        // move(2, 5): the former row 2 stands in front of the former row 5.
        sModelSignals spy(&model);
        model.move(2, 5);
        EXPECT_EQ(Names(model), (QStringList{"0", "1", "3", "4", "2", "5"}));
        ASSERT_EQ(spy.moved.count(), 1);
        EXPECT_EQ(spy.moved.at(0).at(1).toInt(), 2);
        // rowsMoved carries parent, first, last, destination parent and destination row, so
        // argument 4 is the gap as passed in, not the final row, which is 4.
        EXPECT_EQ(spy.moved.at(0).at(4).toInt(), 5);
        model.move(4, 0);
        EXPECT_EQ(Names(model), (QStringList{"2", "0", "1", "3", "4", "5"}));
        // A destination equal to the count, 6, moves the row behind the last one.
        model.move(0, 6);
        EXPECT_EQ(Names(model), (QStringList{"0", "1", "3", "4", "5", "2"}));
    }
    {
        sModelSignals spy(&model);
        model.insert(1, new cTestListItem("new"));
        model.prepend(new cTestListItem("front"));
        ASSERT_EQ(spy.inserted.count(), 2);
        // Argument 0 is the parent index; argument 1 is the first inserted row.
        EXPECT_EQ(spy.inserted.at(0).at(1).toInt(), 1);
        EXPECT_EQ(spy.inserted.at(1).at(1).toInt(), 0);
        EXPECT_EQ(model.indexOf(model.getFirst()), 0);
        EXPECT_TRUE(model.contains(model.getLast()));
    }
    {
        sModelSignals spy(&model);
        QSignalSpy count(&model, &QQmlObjectListModelBase::countChanged);
        int const n = model.count();
        model.clear();
        // Clearing is announced as one removal of the whole range, rows 0 to 7 for the eight
        // items, and not as a model reset.
        ASSERT_EQ(spy.removed.count(), 1);
        EXPECT_EQ(spy.removed.at(0).at(1).toInt(), 0);
        EXPECT_EQ(spy.removed.at(0).at(2).toInt(), n - 1);
        EXPECT_EQ(count.count(), 1);
        EXPECT_EQ(model.count(), 0);
    }
    EXPECT_TRUE(warnings.Unexpected().isEmpty()) << warnings.Unexpected().join("\n").toStdString();
}

TEST(ObjectListModel, UidIndexFollowsTheIdentifierProperty)
{
    tModel model(nullptr, QByteArray(), "name");
    model.append(new cTestListItem("alpha"));
    model.append(new cTestListItem("beta"));
    EXPECT_EQ(model.get(QStringLiteral("beta")), model.at(1));
    // The rename must drop the old key as well as add the new one, which the next two lookups
    // check.
    model.at(1)->setName("gamma");
    EXPECT_EQ(model.get(QStringLiteral("beta")), nullptr);
    EXPECT_EQ(model.get(QStringLiteral("gamma")), model.at(1));
    model.remove(0);
    EXPECT_EQ(model.get(QStringLiteral("alpha")), nullptr);
}

TEST(VariantListModel, ListOperationsAndCount)
{
    cWarningCollector warnings;
    QQmlVariantListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy count(&model, &QQmlVariantListModel::countChanged);
    EXPECT_EQ(model.roleNames().value(256), "qtVariant");

    model.append(1.5);
    ASSERT_EQ(count.count(), 1);
    // Unlike the object model's checks, this one also reads the signal's argument, which is the
    // new count.
    EXPECT_EQ(count.at(0).at(0).toInt(), 1);
    EXPECT_EQ(model.get(0).toDouble(), 1.5);
    EXPECT_FALSE(model.get(1).isValid());
    EXPECT_FALSE(model.get(-1).isValid());
    EXPECT_EQ(model.data(model.index(0), 256).toDouble(), 1.5);
    EXPECT_FALSE(model.data(model.index(0), 257).isValid());

    model.clear();
    model.append(9);
    count.clear();
    model.prependList({1, 2, 3});
    // The values are prepended one after another, so 1, 2, 3 end up reversed, yet the count is
    // announced once with the final 4.
    EXPECT_EQ(model.list(), (QVariantList{3, 2, 1, 9}));
    ASSERT_EQ(count.count(), 1);
    EXPECT_EQ(count.at(0).at(0).toInt(), 4);

    model.clear();
    model.appendList({9, 8});
    model.insertList(1, {1, 2});
    // insertList, in contrast to prependList, keeps the order of the given values.
    EXPECT_EQ(model.list(), (QVariantList{9, 1, 2, 8}));
    // The destination here is the row where the value ends up: 9 lands in row 3. The object
    // model's move(0, 3) would put it in front of row 3, so the two conventions must not be mixed.
    model.move(0, 3);
    EXPECT_EQ(model.list(), (QVariantList{1, 2, 8, 9}));
    model.move(2, 0);
    EXPECT_EQ(model.list(), (QVariantList{8, 1, 2, 9}));

    sModelSignals spy(&model);
    model.replace(0, 8); // the same value: reported all the same
    ASSERT_EQ(spy.changed.count(), 1);
    EXPECT_EQ(spy.changed.at(0).at(2).value<QVector<int>>(), QVector<int>{256});
    EXPECT_TRUE(model.setData(model.index(1), QStringLiteral("x"), 256));
    EXPECT_FALSE(model.setData(model.index(4), 1, 256));
    EXPECT_FALSE(model.setData(model.index(1), 1, 257));
    EXPECT_EQ(model.get(1).toString(), "x");

    // Outside the list: nothing changes, nothing is announced.
    spy.changed.clear();
    // Only value changes have happened since the spies were created, so clearing the dataChanged
    // spy is enough for Total() to start from zero.
    count.clear();
    model.remove(5);
    model.remove(-1);
    model.replace(4, 0);
    model.insert(-1, 0);
    // With four values, 4 would append, so 5 is the first position refused.
    model.insert(5, 0);
    model.insertList(5, {1});
    model.insertList(-1, {1});
    model.appendList({});
    model.prependList({});
    model.move(-1, 0);
    // Since the destination is a final row, the count itself is already out of range, unlike in
    // the object model.
    model.move(0, 4);
    model.move(4, 0);
    model.move(1, 1);
    EXPECT_EQ(spy.Total(), 0);
    EXPECT_EQ(count.count(), 0);
    EXPECT_EQ(model.count(), 4);

    model.clear();
    ASSERT_EQ(spy.removed.count(), 1);
    EXPECT_EQ(spy.removed.at(0).at(2).toInt(), 3);
    ASSERT_EQ(count.count(), 1);
    EXPECT_EQ(count.at(0).at(0).toInt(), 0);
    model.clear();
    // Still 1: clearing an empty list announces nothing.
    EXPECT_EQ(count.count(), 1);
    EXPECT_TRUE(model.isEmpty());
    EXPECT_TRUE(warnings.Unexpected().isEmpty()) << warnings.Unexpected().join("\n").toStdString();
}

// QML delegates read the roles by name and follow changes; map() calls a script function per item.
TEST(ListModelsInQml, DelegatesReadRolesAndFollowChanges)
{
    QQmlEngine engine;
    tModel objects;
    objects.append(new cTestListItem("first", 1));
    objects.append(new cTestListItem("second", 2));
    QQmlVariantListModel values;
    values.appendList({1.5, QStringLiteral("text")});
    // The QML text refers to both models by these names, so they are set before the component is
    // created. A context property does not take ownership; the models stay on the stack.
    engine.rootContext()->setContextProperty("objects", &objects);
    engine.rootContext()->setContextProperty("values", &values);

    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick 2.15
        Item {
            property alias objectRepeater: objectRepeater
            property alias valueRepeater: valueRepeater
            property var mapped: []
            function mapNames() { var m = []; objects.map(function(item) { m.push(item.name) }); mapped = m }
            Repeater {
                id: objectRepeater
                model: objects
                Item { property string shown: name + ":" + value; property var object: qtObject }
            }
            Repeater {
                id: valueRepeater
                model: values
                Item { property var shown: qtVariant }
            }
            property int objectCount: objects.count
        })",
                      QUrl());
    // Declared after the models, so the item tree and its Repeaters are destroyed before the
    // models they show.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    // Calls the Repeater's itemAt by name through the meta-object, so its C++ class is not needed.
    // The result stays null if the call fails, and each check looks the delegate up afresh.
    auto delegateOf = [&](char const* repeater, int i) {
        QObject* r = root->property(repeater).value<QObject*>();
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(r, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        return item;
    };
    // Guards the property reads below against a null delegate.
    ASSERT_NE(delegateOf("objectRepeater", 1), nullptr);
    EXPECT_EQ(delegateOf("objectRepeater", 1)->property("shown").toString(), "second:2");
    EXPECT_EQ(delegateOf("objectRepeater", 0)->property("object").value<QObject*>(), objects.at(0));
    EXPECT_EQ(delegateOf("valueRepeater", 0)->property("shown").toDouble(), 1.5);
    EXPECT_EQ(delegateOf("valueRepeater", 1)->property("shown").toString(), "text");
    EXPECT_EQ(root->property("objectCount").toInt(), 2);

    objects.at(0)->setValue(10);
    // No event processing in between: dataChanged reaches the delegate's binding directly.
    EXPECT_EQ(delegateOf("objectRepeater", 0)->property("shown").toString(), "first:10");
    values.replace(0, 2.5);
    EXPECT_EQ(delegateOf("valueRepeater", 0)->property("shown").toDouble(), 2.5);
    objects.append(new cTestListItem("third", 3));
    // The objectCount binding is evaluated again because the append emits countChanged.
    EXPECT_EQ(root->property("objectCount").toInt(), 3);

    QMetaObject::invokeMethod(root.get(), "mapNames");
    // The third name shows that map() walks the current items, including the one appended after
    // the QML was created.
    EXPECT_EQ(root->property("mapped").toStringList(), (QStringList{"first", "second", "third"}));
}

}  // namespace test_list_models

#include "test_list_models.moc"
