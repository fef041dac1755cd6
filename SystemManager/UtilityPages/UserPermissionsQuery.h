#pragma once
// The current user's permission flags, asked by QML (hasPermission). The system manager holds
// one and gives it the flags of the user who logged in.
#include <QList>
#include <QObject>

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
