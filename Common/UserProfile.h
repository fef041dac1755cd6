#pragma once
// One user profile of a unit: user name, password code, active flag, comment, a spare word
// and the permission flags. A plain record copied by value; it travels in profile messages
// and is kept by the unit in one small text file per profile.
#include "TWNet/Core/TWNetTypes.h"

#include <QList>
#include <QObject>
#include <QString>

class cTWNetMessage;

class cUserProfile
{
    Q_GADGET
public:
    enum eUserPermissions : int {
        CONFIG_PERMISSION = 0,
        NUMBER_OF_PERMISSIONS = 1,
    };
    Q_ENUM(eUserPermissions)

    static constexpr int MAX_USER_NAME_LENGTH = 16;   // bytes, without terminator
    static constexpr int MAX_COMMENT_LENGTH = 154;    // bytes, without terminator
    static constexpr UBYTE MESSAGE_VERSION = 1;
    static constexpr int FILE_VERSION = 1;

    cUserProfile();
    // Name and comment are cut to 16 and 154 bytes of their local 8-bit form (never inside
    // a character); the permission flag is the list's first element, false when it is empty.
    cUserProfile(QString userName, QString comment, unsigned int passwordCode, QList<bool> permissions,
                 bool active);

    static cUserProfile CreateAdminProfile();
    // The code of the empty default administrator password (sixteen blanks), computed once.
    static unsigned int DefaultPasswordCode();

    QString GetUserName() const;
    void SetUserName(QString const& userName);
    QString GetComment() const;
    void SetComment(QString const& comment);
    unsigned int GetPasswordCode() const { return mPasswordCode; }
    void SetPasswordCode(unsigned int code) { mPasswordCode = code; }
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    UWORD GetSpareWord() const { return mSpareWord; }
    void SetSpareWord(UWORD value) { mSpareWord = value; }
    QList<bool> GetPermissions() const;

    void SetPermission(bool value, eUserPermissions permission);
    bool HasPermission(eUserPermissions permission) const;
    void CopyPermissions(cUserProfile const& other);

    bool operator==(cUserProfile const& other) const;
    bool operator!=(cUserProfile const& other) const { return !(*this == other); }

    // Message form: version 1, name + NUL, code (big-endian), active byte, comment + NUL,
    // spare word (big-endian), permission byte. The message length becomes n + t + 11.
    static void PackTWNetMessage(cUserProfile const& profile, cTWNetMessage& message);
    // The profile in a message. A message of another version, or one too short for its
    // fields, is reported and gives the default profile.
    static cUserProfile UnpackTWNetMessage(cTWNetMessage const& message);
    // The same, telling whether the message was well formed: false (and profile set to the
    // default) for another version or a short message. Callers that store what they receive
    // use this one, so that a damaged message never replaces a stored profile.
    static bool UnpackTWNetMessage(cTWNetMessage const& message, cUserProfile& profile);
    // A message to one profile's parameter of a profile keeper, whose parameters begin at
    // parameterBase: id is the profile's number. False, with the fault logged, for a
    // malformed message, which must then not replace the stored profile.
    static bool UnpackProfileParameterMessage(cTWNetMessage const& message, int parameterBase, int& id,
                                              cUserProfile& profile);

    // File form: text lines "1", name, code in decimal, active (0/1), comment, spare word in
    // decimal, permission (0/1). Written whole or not at all. Line breaks in the name or the
    // comment are written as blanks, so the file always reads back. Unless durable is false,
    // the file is on the disk when this returns; a non-durable write still replaces the file
    // whole (readers see the old file or the new one), but a crash may lose it: only for a
    // profile that is rebuilt the same when its file is missing or damaged (a default).
    static bool WriteProfileFile(cUserProfile const& profile, QString const& path, bool durable = true);
    // False, with the profile left unchanged, when the file cannot be opened or is not a
    // complete profile file of version 1. A missing or empty seventh line grants the permission.
    static bool ReadProfileFile(QString const& path, cUserProfile& profile);

private:
    char mUserName[MAX_USER_NAME_LENGTH + 1];
    unsigned int mPasswordCode;
    bool mActive;
    char mComment[MAX_COMMENT_LENGTH + 1];
    UWORD mSpareWord;
    bool mPermissions[NUMBER_OF_PERMISSIONS];
};
