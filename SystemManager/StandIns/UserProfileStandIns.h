#pragma once
// The user-profile side of the login: the application's mirror of the unit's user profiles and the current user's permissions.
#include "SystemManager/StandIns/PageBackendStandIn.h"

#include <QList>
#include <utility>

class cUIUserProfileManager : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

// The current user's permission flags, asked by QML (hasPermission). Embedded in the system
// manager; the login gives it the flags of the user who logged in.
class cUserPermissionsQuery : public QObject
{
    Q_OBJECT
public:
    explicit cUserPermissionsQuery(QObject* parent = nullptr) : QObject(parent) {}
    void setPermissions(QList<bool> permissions) { mPermissions = std::move(permissions); }
    QList<bool> permissions() const { return mPermissions; }
    // False for a flag the user does not have and for any index outside the list.
    Q_INVOKABLE bool hasPermission(int which) const
    {
        return which >= 0 && which < mPermissions.size() && mPermissions.at(which);
    }

private:
    QList<bool> mPermissions;
};
