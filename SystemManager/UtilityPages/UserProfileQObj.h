#pragma once
// One of the unit's user profiles as the profile page sees it: name, comment, active flag and
// permissions, and the stored password value (never the password itself, and never shown).
// The administrator's permissions are fixed.
#include "Common/UserProfile.h"

#include <QList>
#include <QObject>
#include <QString>

class cUserProfileQObj : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName NOTIFY userNameChanged)
    Q_PROPERTY(QString comment READ comment NOTIFY commentChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(QList<bool> permissions READ permissions NOTIFY permissionsChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin CONSTANT)
public:
    cUserProfileQObj(bool isAdmin, QObject* parent);

    QString userName() const { return mUserName; }
    QString comment() const { return mComment; }
    bool isActive() const { return mIsActive; }
    QList<bool> permissions() const { return mPermissions; }
    bool isAdmin() const { return mIsAdmin; }
    unsigned int passwordValue() const { return mPassword; }

    void setUserName(QString name);
    void setComment(QString comment);
    void setIsActive(bool active);
    void setPassword(unsigned int value) { mPassword = value; }
    // Ignored for the administrator.
    void setPermissions(QList<bool> permissions);
    // False beyond the list.
    bool queryPermission(cUserProfile::eUserPermissions which) const;

signals:
    void userNameChanged();
    void commentChanged();
    void isActiveChanged();
    void permissionsChanged();

private:
    QString mUserName;
    QString mComment;
    unsigned int mPassword = 0;
    bool mIsActive = false;
    QList<bool> mPermissions;
    bool const mIsAdmin;
};
