#pragma once
// A text between QML and the network (a name, a label), carried by a cStringNetObject.
#include <QObject>
#include <QString>

class cStringNetObject;

class cQtSignalSlotStringDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString netObjectName READ netObjectName WRITE setNetObjectName NOTIFY netObjectNameChanged)
    Q_PROPERTY(QString value READ GetValue WRITE SetValue NOTIFY ValueChanged)
public:
    explicit cQtSignalSlotStringDriver(char const* name = nullptr, QObject* parent = nullptr);
    ~cQtSignalSlotStringDriver() override;

    // As the other drivers: an empty name does nothing; a second name is reported and the
    // old object released first.
    void setNetObjectName(QString const& name);
    QString netObjectName() const;
    // Deletes the network object under the message-poll lock and forgets it.
    void DestroyDriver();
    cStringNetObject* GetNetObject() const { return mNetObject; }

    QString GetValue() const { return mValue; }

public slots:
    // Stores the text; the network object sends it when it differs from the last one.
    void SetValue(QString const& value);

signals:
    void ValueChanged();
    void netObjectNameChanged();

private slots:
    void TextReceived(QString const& text);

private:
    cStringNetObject* mNetObject = nullptr;
    QString mValue;
};
