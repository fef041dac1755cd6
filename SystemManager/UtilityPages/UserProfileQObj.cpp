/*
 * Each accepted setter stores its value and then emits the matching change signal, so a bound page
 * re-reads it, even when the new value equals the old.
 */
#include "SystemManager/UtilityPages/UserProfileQObj.h"

cUserProfileQObj::cUserProfileQObj(bool isAdmin, QObject* parent) : QObject(parent), mIsAdmin(isAdmin)
{
    // This one-element list is final, because setPermissions returns early for an administrator;
    // queryPermission therefore gives true for index 0 and false beyond it.
    if (mIsAdmin)
        mPermissions = {true};
}

void cUserProfileQObj::setUserName(QString name)
{
    mUserName = std::move(name);
    emit userNameChanged();
}

void cUserProfileQObj::setComment(QString comment)
{
    mComment = std::move(comment);
    emit commentChanged();
}

void cUserProfileQObj::setIsActive(bool active)
{
    mIsActive = active;
    emit isActiveChanged();
}

void cUserProfileQObj::setPermissions(QList<bool> permissions)
{
    if (mIsAdmin)
        return;
    mPermissions = std::move(permissions);
    emit permissionsChanged();
}

bool cUserProfileQObj::queryPermission(cUserProfile::eUserPermissions which) const
{
    return which >= 0 && which < mPermissions.size() && mPermissions.at(which);
}
