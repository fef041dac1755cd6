/*
 * Converts between typed message text and lists of byte values, and copies such lists into the
 * records that carry a message. Numeric text runs through one parser, which reports a bad field by
 * position and still returns a value for it; Verify turns that into a result code, while the
 * convert operations ignore the position. Other operations go the opposite way, from a list to
 * numeric or plain text. The Fill operations check a whole list with AllBytes before they touch a
 * record. No state is kept between calls.
 */
#include "SystemManager/MessageTexts.h"

#include "TWNet/Core/Trace.h"

#include <algorithm>
#include <cstring>

namespace {

// Fields are separated by spaces and commas only.
bool IsSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char(',');
}

// One field's value, or -1 when it is not a number in 0..255 of the base. A field holding
// the stand-in for a character beyond Latin-1 is never valid.
int FieldValue(QString const& field, int Base)
{
    if (field.contains(QChar(0)))
        return -1;
    bool ok = false;
    int const value = field.toInt(&ok, Base);
    if (!ok || value < 0 || value > 255)
        return -1;
    return value;
}

} // namespace

// Scans the text once, collecting characters until a separator ends the field. In base 10 the text
// "10, 300 20" gives 10, 0, 20 and error position 7, the index of the space after 300. Callers
// preset errorPosition to TEXT_VALID, because they could not recognise a valid text otherwise.
QList<int> cMessageTexts::convertMIDIOrCustomIPFromQStringWithError(QString text, int& errorPosition, int Base)
{
    QList<int> result;
    if (!IsSupportedBase(Base)) {
        TRACE_ERR("Message text base %d is neither 10 nor 16", Base);
        errorPosition = 0;
        return result;
    }
    int const length = text.length();
    QString field;
    auto endField = [&](int position) {
        // Empty fields add nothing, so doubled commas do not count: "1,,2" gives two values, and
        // an empty text gives an empty list without an error.
        if (field.isEmpty())
            return;
        int const value = FieldValue(field, Base);
        if (value < 0) {
            // A later bad field overwrites the position, and a later valid one does not reset it.
            errorPosition = position;
            result.append(0);
        } else {
            result.append(value);
        }
        field.clear();
    };

    int i = 0;
    while (i < length && text.at(i) == QLatin1Char(' '))
        ++i;
    for (; i < length; ++i) {
        QChar const c = text.at(i);
        if (IsSeparator(c)) {
            endField(i);
            while (i + 1 < length && text.at(i + 1) == QLatin1Char(' '))
                ++i;
        } else {
            field.append(c.unicode() > 0xFF ? QChar(0) : c);
        }
    }
    // The last field has no separator behind it, so its error is reported at the text's last
    // character: "12,zz" gives 4.
    endField(length - 1);
    return result;
}

int cMessageTexts::Verify(QString const& text, int Base, int limit)
{
    int errorPosition = TEXT_VALID;
    QList<int> const values = convertMIDIOrCustomIPFromQStringWithError(text, errorPosition, Base);
    // The position is tested first, so a text that is both malformed and too long is reported by
    // its bad field. With limit 50, a text of 51 valid values gives -50.
    if (errorPosition != TEXT_VALID)
        return errorPosition;
    return values.size() > limit ? -limit : TEXT_VALID;
}

int cMessageTexts::verifyMIDIFromQString(QString text, int Base)
{
    return Verify(text, Base, MAX_MIDI_BYTES);
}

int cMessageTexts::verifyCustomIPMessageFromQString(QString text, int Base)
{
    return Verify(text, Base, MAX_CUSTOM_IP_BYTES);
}

int cMessageTexts::verifyPresetCustomIPMessageFromQString(QString text, int Base)
{
    return Verify(text, Base, MAX_PRESET_CUSTOM_IP_BYTES);
}

bool cMessageTexts::verifyCustomIPPlainString(QString text)
{
    return text.toLatin1().size() <= MAX_CUSTOM_IP_BYTES;
}

bool cMessageTexts::verifyPresetCustomIPPlainString(QString text)
{
    return text.toLatin1().size() <= MAX_PRESET_CUSTOM_IP_BYTES;
}

QList<int> cMessageTexts::convertMIDIFromQString(QString text, int Base)
{
    int errorPosition = TEXT_VALID;
    QList<int> values = convertMIDIOrCustomIPFromQStringWithError(text, errorPosition, Base);
    // Invalid fields are in the list as 0 and count towards the limit.
    if (values.size() > MAX_MIDI_BYTES) {
        TRACE_ERR("MIDI text of %d values cut to %d", values.size(), MAX_MIDI_BYTES);
        values.erase(values.begin() + MAX_MIDI_BYTES, values.end());
    }
    return values;
}

QList<int> cMessageTexts::convertCustomIPFromQString(QString text, int Base)
{
    int errorPosition = TEXT_VALID;
    QList<int> values = convertMIDIOrCustomIPFromQStringWithError(text, errorPosition, Base);
    // The cut is at the larger preset size even for text meant for the 50-byte record;
    // FillCustomIPMessage refuses a list that is still too long for it.
    if (values.size() > MAX_PRESET_CUSTOM_IP_BYTES) {
        TRACE_ERR("Custom IP text of %d values cut to %d", values.size(), MAX_PRESET_CUSTOM_IP_BYTES);
        values.erase(values.begin() + MAX_PRESET_CUSTOM_IP_BYTES, values.end());
    }
    return values;
}

QList<int> cMessageTexts::convertPlainStringToList(QString text)
{
    QByteArray const bytes = text.toLatin1();   // characters beyond Latin-1 become '?'
    int const count = std::min<int>(bytes.size(), MAX_PRESET_CUSTOM_IP_BYTES);
    if (bytes.size() > count)
        TRACE_ERR("Custom IP plain text of %d bytes cut to %d", bytes.size(), count);
    QList<int> values;
    values.reserve(count);
    // The cast keeps bytes above 127 positive where char is signed: 0xE9 becomes 233, not -23.
    for (int i = 0; i < count; ++i)
        values.append(static_cast<unsigned char>(bytes.at(i)));
    return values;
}

QString cMessageTexts::convertMIDIOrCustomIPToQString(QList<int> values, int Base)
{
    if (!IsSupportedBase(Base)) {
        TRACE_ERR("Message text base %d is neither 10 nor 16", Base);
        return QString();
    }
    if (values.size() > MAX_PRESET_CUSTOM_IP_BYTES) {
        TRACE_ERR("Message of %d values cut to %d", values.size(), MAX_PRESET_CUSTOM_IP_BYTES);
        values.erase(values.begin() + MAX_PRESET_CUSTOM_IP_BYTES, values.end());
    }
    QString text;
    bool first = true;
    for (int const value : values) {
        if (value < 0 || value > 255) {
            TRACE_ERR("Message value %d is not a byte; left out", value);
            continue;
        }
        // The flag is cleared only by a written value, so a skipped one leaves no stray comma: 5,
        // 300, 171 in base 16 becomes "05,AB".
        if (!first)
            text.append(QLatin1Char(','));
        first = false;
        // A value below the base has a single digit and gets a leading zero: 10 is "0A" in base
        // 16, and 7 is "07" in base 10.
        if (value < Base)
            text.append(QLatin1Char('0'));
        text.append(QString::number(value, Base).toUpper());
    }
    return text;
}

QString cMessageTexts::convertCustomIPToPlainQString(QList<int> values)
{
    if (values.size() > MAX_PRESET_CUSTOM_IP_BYTES) {
        TRACE_ERR("Message of %d values cut to %d", values.size(), MAX_PRESET_CUSTOM_IP_BYTES);
        values.erase(values.begin() + MAX_PRESET_CUSTOM_IP_BYTES, values.end());
    }
    QString text;
    text.reserve(values.size());
    // Masking keeps one character per value, unlike the numeric text, which drops values outside
    // the byte range: 321 becomes 65, the letter A.
    for (int const value : values)
        text.append(QChar(static_cast<ushort>(value & 0xFF)));
    return text;
}

QString cMessageTexts::MessageForVerifyResult(int result)
{
    if (result == TEXT_VALID)
        return QString();
    if (result < TEXT_VALID)
        return QStringLiteral("exceeded maximum byte length of %1").arg(-result);
    return QStringLiteral("invalid string near character %1").arg(result);
}

bool cMessageTexts::TextToBytes(QString const& text, eTextForm form, int limit, QList<int>& bytes, QString& error)
{
    // Holding the limit to the preset size also means that convertPlainStringToList, which cuts at
    // that size, cannot shorten a text that passed the length check below.
    if (limit < 0 || limit > MAX_PRESET_CUSTOM_IP_BYTES) {
        TRACE_ERR("Message limit %d outside 0..%d", limit, MAX_PRESET_CUSTOM_IP_BYTES);
        error = QStringLiteral("exceeded maximum byte length of %1").arg(MAX_PRESET_CUSTOM_IP_BYTES);
        return false;
    }
    QList<int> values;
    if (form == PLAIN_FORM) {
        QByteArray const latin1 = text.toLatin1();
        if (latin1.size() > limit) {
            error = MessageForVerifyResult(-limit);
            return false;
        }
        values = convertPlainStringToList(text);
    } else {
        // The form's enum value doubles as the number base, 16 or 10, so a further numeric form
        // would have to be a base the parser supports.
        int const result = Verify(text, form, limit);
        if (result != TEXT_VALID) {
            error = MessageForVerifyResult(result);
            return false;
        }
        int errorPosition = TEXT_VALID;
        values = convertMIDIOrCustomIPFromQStringWithError(text, errorPosition, form);
    }
    bytes = values;
    error.clear();
    return true;
}

bool cMessageTexts::AllBytes(QList<int> const& values, int limit, char const* what)
{
    if (values.size() > limit) {
        TRACE_ERR("%s of %d bytes refused (at most %d)", what, values.size(), limit);
        return false;
    }
    for (int const value : values) {
        if (value < 0 || value > 255) {
            TRACE_ERR("%s value %d is not a byte; refused", what, value);
            return false;
        }
    }
    return true;
}

bool cMessageTexts::FillMIDIString(QList<int> const& values, cSoftControlSetting& setting)
{
    if (!AllBytes(values, MAX_MIDI_BYTES, "MIDI message"))
        return false;
    UBYTE bytes[MAX_MIDI_BYTES] = {};
    for (int i = 0; i < values.size(); ++i)
        bytes[i] = static_cast<UBYTE>(values.at(i));
    setting.SetMIDIString(bytes, values.size());
    return true;
}

bool cMessageTexts::FillCustomIPMessage(QList<int> const& values, sCustomIPMessage& message)
{
    if (!AllBytes(values, MAX_CUSTOM_IP_BYTES, "Custom IP message"))
        return false;
    // Clears the bytes that a longer earlier message would leave behind the new length.
    std::memset(message.mMessage, 0, sizeof(message.mMessage));
    for (int i = 0; i < values.size(); ++i)
        message.mMessage[i] = static_cast<UBYTE>(values.at(i));
    message.mLength = static_cast<UBYTE>(values.size());
    return true;
}

bool cMessageTexts::FillPresetCustomIPMessage(QList<int> const& values, sCustomIPMessageForPresets& message)
{
    if (!AllBytes(values, MAX_PRESET_CUSTOM_IP_BYTES, "Scene custom IP message"))
        return false;
    std::memset(message.mMessage, 0, sizeof(message.mMessage));
    for (int i = 0; i < values.size(); ++i)
        message.mMessage[i] = static_cast<UBYTE>(values.at(i));
    // The length is a UWORD here, as 1000 does not fit in one byte.
    message.mLength = static_cast<UWORD>(values.size());
    return true;
}
