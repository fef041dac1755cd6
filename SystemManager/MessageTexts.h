#pragma once
// The texts in which the user types a MIDI message or a custom IP message on the controller
// settings and scene manager pages: hexadecimal or decimal numbers separated by spaces or
// commas, or (custom IP only) plain text whose Latin-1 characters are the bytes.
//
// cMessageTexts checks such a text, turns it into a list of byte values and turns a list
// back into text. The operations QML calls are invokable under the names the pages use, so
// the system manager can forward to them or hand an instance to QML; all run on the GUI
// thread and have no side effects.
//
// Nothing here ever yields a value outside 0..255 or a list longer than the form's record:
// an invalid field converts to 0, a list is cut at the record's size, and the checked forms
// (TextToBytes, the Fill... functions) refuse bad text outright and leave their output alone.
#include "Common/SoftControlSetting.h"
#include "UnitFirmware/Core/SoftControls/IPMessageSenderForPreset.h"

#include <QList>
#include <QObject>
#include <QString>

class cMessageTexts : public QObject
{
    Q_OBJECT
public:
    explicit cMessageTexts(QObject* parent = nullptr) : QObject(parent) {}

    // Byte limits of the three kinds of message.
    static constexpr int MAX_MIDI_BYTES = cSoftControlSetting::kMaxMIDIStringLength;              // 50
    static constexpr int MAX_CUSTOM_IP_BYTES = sCustomIPMessage::kMaxMessageLength;               // 50
    static constexpr int MAX_PRESET_CUSTOM_IP_BYTES = sCustomIPMessageForPresets::kMaxMessageLength;   // 1000

    // The result of a verify operation for a valid text.
    static constexpr int TEXT_VALID = -1;

    // The three forms a page may show.
    enum eTextForm { HEX_FORM = 16, DECIMAL_FORM = 10, PLAIN_FORM = 0 };

    // ---- verifying: TEXT_VALID, minus the limit when the valid text holds more bytes than
    // the limit, else the 0-based character position of the (last) invalid field. A base
    // other than 10 or 16 is logged and reported at position 0.
    Q_INVOKABLE static int verifyMIDIFromQString(QString text, int Base);
    Q_INVOKABLE static int verifyCustomIPMessageFromQString(QString text, int Base);
    Q_INVOKABLE static int verifyPresetCustomIPMessageFromQString(QString text, int Base);
    // The plain text gives at most 50 / at most 1000 bytes.
    Q_INVOKABLE static bool verifyCustomIPPlainString(QString text);
    Q_INVOKABLE static bool verifyPresetCustomIPPlainString(QString text);

    // ---- converting (errors ignored; the pages verify first). Invalid fields give 0; the
    // MIDI list is cut at 50 values, the custom IP lists at 1000.
    Q_INVOKABLE static QList<int> convertMIDIFromQString(QString text, int Base);
    Q_INVOKABLE static QList<int> convertCustomIPFromQString(QString text, int Base);
    Q_INVOKABLE static QList<int> convertPlainStringToList(QString text);
    // Numeric text of a list: comma-separated, upper-case digits, at least two digits for a
    // value below the base. Values outside 0..255 are logged and left out; at most 1000
    // values are written.
    Q_INVOKABLE static QString convertMIDIOrCustomIPToQString(QList<int> values, int Base);
    // Plain text of a list: each value's low byte as one Latin-1 character (at most 1000).
    Q_INVOKABLE static QString convertCustomIPToPlainQString(QList<int> values);

    // The parser behind the numeric operations. errorPosition is set to the position of the
    // last invalid field and left untouched when every field is valid. Every field adds one
    // value, 0 for an invalid field.
    static QList<int> convertMIDIOrCustomIPFromQStringWithError(QString text, int& errorPosition, int Base);

    // ---- checked conversion of typed text. True with the bytes when the text is valid in
    // its form and gives at most limit bytes; otherwise false with the message the pages show
    // ("exceeded maximum byte length of 50", "invalid string near character 3") and bytes
    // unchanged.
    static bool TextToBytes(QString const& text, eTextForm form, int limit, QList<int>& bytes, QString& error);
    // The page's message for a verify result other than TEXT_VALID (empty for TEXT_VALID).
    static QString MessageForVerifyResult(int result);

    // ---- filling the records that carry a message. False (logged, record unchanged) when
    // the list is longer than the record holds or holds a value outside 0..255.
    static bool FillMIDIString(QList<int> const& values, cSoftControlSetting& setting);
    static bool FillCustomIPMessage(QList<int> const& values, sCustomIPMessage& message);
    static bool FillPresetCustomIPMessage(QList<int> const& values, sCustomIPMessageForPresets& message);

private:
    static int Verify(QString const& text, int Base, int limit);
    static bool IsSupportedBase(int Base) { return Base == 10 || Base == 16; }
    static bool AllBytes(QList<int> const& values, int limit, char const* what);
};
