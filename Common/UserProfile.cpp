/*
 * Holds a user profile as fixed, zero-filled byte fields and converts it to and from two outside
 * forms, a binary message and a text file. The setters cut text to the field width first, and the
 * readers of the fields stop at the terminator or at that width. Packing and unpacking walk the
 * same byte offsets, and writing and reading the same line order, so a change to one side needs
 * the same change to the other. A failed unpack leaves the default profile, while a failed file
 * read leaves the caller's profile as it was.
 */
#include "UserProfile.h"

#include "Encryption.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>
#include <cstring>

namespace {

// The local 8-bit form of text, cut to at most limit bytes without splitting a character.
QByteArray CutLocal8Bit(QString text, int limit)
{
    // The size is measured again after each chop, because how many bytes a character takes depends
    // on the local encoding. In UTF-8 with a limit of 16, fifteen letters and an "é" make 17
    // bytes; the "é" goes as a whole and 15 bytes remain.
    QByteArray bytes = text.toLocal8Bit();
    while (bytes.size() > limit && !text.isEmpty()) {
        int drop = 1;
        // A character outside the basic plane is two QChars; dropping one of them would leave half
        // a character to convert.
        if (text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() &&
            text.at(text.size() - 2).isHighSurrogate())
            drop = 2;
        text.chop(drop);
        bytes = text.toLocal8Bit();
    }
    if (bytes.size() > limit)
        bytes.truncate(limit);
    // A NUL inside the text ends it, as it would in the record.
    int const nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

void CopyField(char* field, int width, QByteArray const& bytes)
{
    // Clearing width + 1 bytes supplies the terminator, since the copy below fills at most width
    // of them. It also leaves no bytes of an earlier, longer text behind.
    memset(field, 0, static_cast<size_t>(width + 1));
    memcpy(field, bytes.constData(), static_cast<size_t>(qMin(bytes.size(), width)));
}

// Copies at most width bytes of a NUL-terminated string into a field of width + 1.
void CopyField(char* field, int width, char const* text)
{
    memset(field, 0, static_cast<size_t>(width + 1));
    // strncpy writes no terminator when the text fills the whole width; the last byte cleared
    // above serves as one.
    strncpy(field, text, static_cast<size_t>(width));
}

// A nonzero byte counts as true even when it is not 1. Such a value is logged but does not make
// the message malformed.
bool ReadFlag(UBYTE value)
{
    if (value > 1)
        TRACE_ERR("Bad conversion to boolean for UBYTE with value 0x%X", value);
    return value != 0;
}

// The search for the terminator stops at width, so the result lies between 0 and width.
int FieldLength(char const* field, int width)
{
    return static_cast<int>(strnlen(field, static_cast<size_t>(width)));
}

} // namespace

// The default is an inactive profile with empty texts, the password code of sixteen blanks and all
// permissions granted. The unpacking methods hand back this state for a bad message, so a change
// here also changes what their callers see.
cUserProfile::cUserProfile()
    : mPasswordCode(DefaultPasswordCode()), mActive(false), mSpareWord(0xFFFF)
{
    memset(mUserName, 0, sizeof(mUserName));
    memset(mComment, 0, sizeof(mComment));
    for (bool& p : mPermissions)
        p = true;
}

cUserProfile::cUserProfile(QString userName, QString comment, unsigned int passwordCode,
                           QList<bool> permissions, bool active)
    : cUserProfile()
{
    SetUserName(userName);
    SetComment(comment);
    mPasswordCode = passwordCode;
    mActive = active;
    mSpareWord = 0xFFFF;
    mPermissions[CONFIG_PERMISSION] = permissions.isEmpty() ? false : permissions.first();
}

cUserProfile cUserProfile::CreateAdminProfile()
{
    // The password code stays at the constructor's default, so the administrator starts with the
    // blank password.
    cUserProfile admin;
    admin.SetUserName(QStringLiteral("Admin"));
    admin.mActive = true;
    admin.mPermissions[CONFIG_PERMISSION] = true;
    return admin;
}

unsigned int cUserProfile::DefaultPasswordCode()
{
    // The initialiser of a function-local static runs once, on the first call, even when several
    // threads arrive together; later calls return the stored code.
    static unsigned int const code = [] {
        UBYTE blanks[16];
        memset(blanks, ' ', sizeof(blanks));
        return cEncryption::EncryptPassword(blanks);
    }();
    return code;
}

QString cUserProfile::GetUserName() const
{
    return QString::fromLocal8Bit(mUserName, FieldLength(mUserName, MAX_USER_NAME_LENGTH));
}

void cUserProfile::SetUserName(QString const& userName)
{
    CopyField(mUserName, MAX_USER_NAME_LENGTH, CutLocal8Bit(userName, MAX_USER_NAME_LENGTH));
}

QString cUserProfile::GetComment() const
{
    return QString::fromLocal8Bit(mComment, FieldLength(mComment, MAX_COMMENT_LENGTH));
}

void cUserProfile::SetComment(QString const& comment)
{
    CopyField(mComment, MAX_COMMENT_LENGTH, CutLocal8Bit(comment, MAX_COMMENT_LENGTH));
}

QList<bool> cUserProfile::GetPermissions() const
{
    QList<bool> list;
    for (bool p : mPermissions)
        list << p;
    return list;
}

void cUserProfile::SetPermission(bool value, eUserPermissions permission)
{
    // The value serves as an array index, so one outside the enum's range is logged and the flags
    // stay as they are.
    if (permission < 0 || permission >= NUMBER_OF_PERMISSIONS) {
        TRACE_ERR("Unknown permission %d", static_cast<int>(permission));
        return;
    }
    mPermissions[permission] = value;
}

bool cUserProfile::HasPermission(eUserPermissions permission) const
{
    // An unknown permission is answered as not granted.
    if (permission < 0 || permission >= NUMBER_OF_PERMISSIONS) {
        TRACE_ERR("Unknown permission %d", static_cast<int>(permission));
        return false;
    }
    return mPermissions[permission];
}

void cUserProfile::CopyPermissions(cUserProfile const& other)
{
    for (int i = 0; i < NUMBER_OF_PERMISSIONS; ++i)
        mPermissions[i] = other.mPermissions[i];
}

// strncmp stops at the first terminator, so the bytes behind it do not count. The spare word does
// count: two profiles that differ just there are unequal.
bool cUserProfile::operator==(cUserProfile const& other) const
{
    // The whole comment counts, so that a change past its first characters is seen.
    if (strncmp(mUserName, other.mUserName, MAX_USER_NAME_LENGTH) != 0)
        return false;
    if (strncmp(mComment, other.mComment, MAX_COMMENT_LENGTH) != 0)
        return false;
    if (mPasswordCode != other.mPasswordCode || mActive != other.mActive || mSpareWord != other.mSpareWord)
        return false;
    for (int i = 0; i < NUMBER_OF_PERMISSIONS; ++i)
        if (mPermissions[i] != other.mPermissions[i])
            return false;
    return true;
}

void cUserProfile::PackTWNetMessage(cUserProfile const& profile, cTWNetMessage& message)
{
    int const n = FieldLength(profile.mUserName, MAX_USER_NAME_LENGTH);
    int const t = FieldLength(profile.mComment, MAX_COMMENT_LENGTH);
    // The 11 is version 1, two terminators 2, code 4, active 1, spare word 2 and permission 1.
    // "Admin" with an empty comment gives 16 bytes: code at 7, active at 11, the comment's NUL at
    // 12, spare word at 13, permission at 15. The longest message has 16 + 154 + 11 = 181 bytes.
    message.SetLength(static_cast<UWORD>(n + t + 11));
    int offset = 0;
    message.SetDataBufferUBYTE(MESSAGE_VERSION, offset);
    offset += 1;
    memcpy(message.GetDataBuffer() + offset, profile.mUserName, static_cast<size_t>(n));
    message.SetDataBufferUBYTE(0, offset + n);
    offset += n + 1;
    message.SetDataBufferULONG(profile.mPasswordCode, offset);
    offset += 4;
    message.SetDataBufferUBYTE(profile.mActive ? 1 : 0, offset);
    offset += 1;
    memcpy(message.GetDataBuffer() + offset, profile.mComment, static_cast<size_t>(t));
    message.SetDataBufferUBYTE(0, offset + t);
    offset += t + 1;
    message.SetDataBufferUWORD(profile.mSpareWord, offset);
    offset += 2;
    message.SetDataBufferUBYTE(profile.mPermissions[CONFIG_PERMISSION] ? 1 : 0, offset);
}

cUserProfile cUserProfile::UnpackTWNetMessage(cTWNetMessage const& message)
{
    cUserProfile profile;
    // The result can be dropped here because a failure leaves the default in the profile.
    UnpackTWNetMessage(message, profile);
    return profile;
}

bool cUserProfile::UnpackProfileParameterMessage(cTWNetMessage const& message, int parameterBase, int& id,
                                                 cUserProfile& profile)
{
    // The number is set before the message is checked, so the caller has it, and the log can name
    // it, for a malformed message too.
    id = message.mMethod - parameterBase;
    if (!UnpackTWNetMessage(message, profile)) {
        TRACE_ERR("User profile %d: malformed profile message ignored", id);
        return false;
    }
    return true;
}

bool cUserProfile::UnpackTWNetMessage(cTWNetMessage const& message, cUserProfile& profile)
{
    // Starting from the default lets the version mismatch below return at once: no field has been
    // filled by then.
    profile = cUserProfile();
    int const length = message.GetLength();
    // By the time a later field is missing, earlier ones are already filled; the reset keeps a
    // half-read profile from reaching the caller.
    auto tooShort = [&](char const* field) {
        TRACE_ERR("User profile message of %d bytes ends before its %s", length, field);
        profile = cUserProfile();
        return false;
    };
    int offset = 0;
    if (!message.HasBytes(offset, 1))
        return tooShort("version");
    UBYTE const version = message.GetDataBufferUBYTE(offset);
    if (version != MESSAGE_VERSION) {
        TRACE_ERR("Version mismatch %d", version);
        return false;
    }
    offset += 1;
    if (!message.IsStringTerminated(offset))
        return tooShort("user name");
    char const* name = message.GetDataBufferString(offset);
    CopyField(profile.mUserName, MAX_USER_NAME_LENGTH, name);
    // A longer name than a profile holds is cut, but the fields after it are still found.
    offset += static_cast<int>(strlen(name)) + 1;
    // One test covers the four bytes of the code and the active byte after them.
    if (!message.HasBytes(offset, 5))
        return tooShort("password code");
    profile.mPasswordCode = message.GetDataBufferULONG(offset);
    offset += 4;
    profile.mActive = ReadFlag(message.GetDataBufferUBYTE(offset));
    offset += 1;
    if (!message.IsStringTerminated(offset))
        return tooShort("comment");
    char const* comment = message.GetDataBufferString(offset);
    CopyField(profile.mComment, MAX_COMMENT_LENGTH, comment);
    offset += static_cast<int>(strlen(comment)) + 1;
    // Two bytes of spare word and one of permission. Bytes after these are not looked at, so a
    // longer message is still accepted.
    if (!message.HasBytes(offset, 3))
        return tooShort("permissions");
    profile.mSpareWord = message.GetDataBufferUWORD(offset);
    offset += 2;
    profile.mPermissions[CONFIG_PERMISSION] = ReadFlag(message.GetDataBufferUBYTE(offset));
    return true;
}

namespace {

// A line break inside a field would shift the lines after it, which ReadProfileFile finds by
// number. Each break byte becomes one blank, so "\r\n" turns into two.
QByteArray OneLine(char const* field, int width)
{
    QByteArray line(field, FieldLength(field, width));
    line.replace('\n', ' ');
    line.replace('\r', ' ');
    return line;
}

// Blanks around the number are allowed; an empty line is not a number and fails. When false comes
// back, value may have been overwritten, so callers must not use it.
bool ParseUnsigned(QByteArray const& text, qulonglong limit, qulonglong& value)
{
    bool ok = false;
    value = text.trimmed().toULongLong(&ok, 10);
    return ok && value <= limit;
}

} // namespace

bool cUserProfile::WriteProfileFile(cUserProfile const& profile, QString const& path, bool durable)
{
    // Both file objects are made, but just the one chosen below is opened; the other never touches
    // the disk.
    QSaveFile file(path);
    // Without the sync the file is written under a name of its own and renamed over the old
    // one, as the saving file does, only without waiting for the disk.
    QString const partName = path + QStringLiteral(".part");
    QFile part(partName);
    QFileDevice& out = durable ? static_cast<QFileDevice&>(file) : static_cast<QFileDevice&>(part);
    if (!out.open(QIODevice::WriteOnly)) {
        TRACE_ERR("Could not open file %s", qPrintable(path));
        return false;
    }
    QByteArray text;
    text += QByteArray::number(FILE_VERSION) + '\n';
    text += OneLine(profile.mUserName, MAX_USER_NAME_LENGTH) + '\n';
    text += QByteArray::number(profile.mPasswordCode) + '\n';
    text += QByteArray(profile.mActive ? "1" : "0") + '\n';
    text += OneLine(profile.mComment, MAX_COMMENT_LENGTH) + '\n';
    text += QByteArray::number(profile.mSpareWord) + '\n';
    text += QByteArray(profile.mPermissions[CONFIG_PERMISSION] ? "1" : "0") + '\n';
    bool written = out.write(text) == text.size();
    if (durable) {
        // After a short write the commit is skipped, and QSaveFile then drops its temporary file,
        // leaving the old profile in place.
        written = written && file.commit();
    } else {
        // The flush stands first so that it runs even after a failed write. It brings out errors
        // of buffered data before the rename could put an incomplete file in place.
        written = out.flush() && written;
        part.close();
        // The rename replaces the file in one step; a failed write leaves the old file alone.
        written = written &&
                  ::rename(QFile::encodeName(partName).constData(), QFile::encodeName(path).constData()) == 0;
        if (!written)
            part.remove();
    }
    if (!written) {
        TRACE_ERR("Could not write file %s", qPrintable(path));
        return false;
    }
    return true;
}

bool cUserProfile::ReadProfileFile(QString const& path, cUserProfile& profile)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TRACE_ERR("Could not open file %s", qPrintable(path));
        return false;
    }
    // A profile file is a few hundred bytes; anything much larger is not one.
    constexpr qint64 MAX_FILE_SIZE = 4096;
    // Reading one byte more than allowed is enough to tell a file that is too large, without
    // loading all of it.
    QByteArray const content = file.read(MAX_FILE_SIZE + 1);
    // A closing line break yields one more, empty element: a full file of seven lines splits into
    // eight, and an older one of six lines into seven.
    QList<QByteArray> lines = content.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    auto corrupt = [&](char const* what) {
        TRACE_ERR("User profile file %s is corrupt (%s)", qPrintable(path), what);
        return false;
    };
    if (content.size() > MAX_FILE_SIZE)
        return corrupt("too large");
    qulonglong version = 0;
    if (lines.isEmpty() || !ParseUnsigned(lines[0], 0xFFFFFFFFull, version))
        return corrupt("no version");
    if (version != FILE_VERSION) {
        TRACE_ERR("Bad version number %d. User profile file is corrupt", static_cast<int>(version));
        return false;
    }
    // Five lines with a closing break also give six elements and pass here, but the empty last one
    // then fails as the spare word.
    if (lines.size() < 6)
        return corrupt("missing lines");
    // Files of six lines come from before the permission line: it reads as granted.
    qulonglong code = 0, active = 0, spare = 0, permission = 1;
    if (!ParseUnsigned(lines[2], 0xFFFFFFFFull, code))
        return corrupt("password code");
    if (!ParseUnsigned(lines[3], ~0ull, active))
        return corrupt("active flag");
    if (!ParseUnsigned(lines[5], 0xFFFF, spare))
        return corrupt("spare word");
    // The sixth line's closing break leaves an empty element here, which must not be parsed;
    // permission then keeps its starting value of 1.
    if (lines.size() > 6 && !lines[6].trimmed().isEmpty() && !ParseUnsigned(lines[6], ~0ull, permission))
        return corrupt("permission");
    // The fields are gathered in a separate profile and assigned at the end, so no failure path
    // touches the caller's.
    cUserProfile read;
    CopyField(read.mUserName, MAX_USER_NAME_LENGTH, lines[1].left(MAX_USER_NAME_LENGTH));
    read.mPasswordCode = static_cast<unsigned int>(code);
    read.mActive = active != 0;
    CopyField(read.mComment, MAX_COMMENT_LENGTH, lines[4].left(MAX_COMMENT_LENGTH));
    read.mSpareWord = static_cast<UWORD>(spare);
    read.mPermissions[CONFIG_PERMISSION] = permission != 0;
    profile = read;
    return true;
}
