#pragma once
// One mailbox of a message: its address and the display name written before it.
#include <QObject>
#include <QString>

class EmailAddress : public QObject
{
    Q_OBJECT
public:
    explicit EmailAddress(QString const& address = QString(), QString const& name = QString());
    ~EmailAddress() override;

    void setName(QString const& name) { mName = name; }
    void setAddress(QString const& address) { mAddress = address; }
    QString const& getName() const { return mName; }
    QString const& getAddress() const { return mAddress; }

private:
    QString mName;
    QString mAddress;
};
