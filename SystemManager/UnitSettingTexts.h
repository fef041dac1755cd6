#pragma once
// The texts the unit settings forms send to a unit: its name and the four addresses of its
// network settings. The checks run as the user types (QML asks the system manager, which
// forwards here); the conversion is what the unit's discovery object takes: Latin-1 text of
// bounded length.
#include <QString>

class cUnitSettingTexts
{
public:
    // A unit's or an IP controller's name: at most this many characters; an address (dotted
    // quad) at most the other.
    static constexpr int MAX_NAME_LENGTH = 16;
    static constexpr int MAX_ADDRESS_LENGTH = 15;

    // Four dotted decimal numbers 0..255 (the last 0..254, never a broadcast address).
    static bool IsIPAddress(QString const& text);
    // Not empty, at most MAX_NAME_LENGTH characters, no slash or backslash (unit paths and
    // the unit's own files carry the name).
    static bool IsName(QString const& name);
    // The first maxLength characters in Latin-1 into dst (maxLength + 1 bytes, always ended);
    // a character outside Latin-1, or a zero, ends the text there.
    static void ToLatin1(QString const& text, int maxLength, char* dst);
};
