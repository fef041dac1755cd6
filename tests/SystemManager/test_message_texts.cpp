// Message texts: typed MIDI and custom IP messages in their three forms, turned into bytes
// and back; every over-long, malformed or out-of-range text is refused, and nothing here
// ever yields a value outside a byte or a list longer than its record.
#include "SystemManager/MessageTexts.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include "QtPrinters.h"
#include <gtest/gtest.h>

namespace test_message_texts {


namespace {

using C = cMessageTexts;

// n copies of "7F" (or "127") separated by spaces.
QString Repeated(int n, QString const& field)
{
    QStringList fields;
    for (int i = 0; i < n; ++i)
        fields << field;
    return fields.join(QLatin1Char(' '));
}

// A verify value of -1 means the text is accepted; otherwise it is the zero-based position
// reported for the bad field. The converted list still has one value per field, with 0 standing in
// for each bad one, so the fields after it keep their places.
struct sNumericCase {
    char const* text;
    int base;
    int verify;              // verifyMIDIFromQString
    QList<int> converted;    // convertMIDIFromQString
};

} // namespace

TEST(MessageTexts, NumericTextsVerifyAndConvert)
{
    // A bad field is reported at the separator that follows it, or at its last character when the
    // text ends there. In "F0 1FF" the field 1FF covers positions 3 to 5 and ends the text, so 5;
    // in "G1 20" the separator after G1 is at 2. Runs of spaces and commas count as one separator
    // and yield no empty fields, but a tab is not a separator: "12\t3" is a single bad field
    // ending at 3.
    sNumericCase const cases[] = {
        {"", 16, -1, {}},
        {"    ", 16, -1, {}},
        {",,,", 16, -1, {}},
        {"F0 7F", 16, -1, {240, 127}},
        {"F0,,7F", 16, -1, {240, 127}},
        {"f0 7 ,  43", 16, -1, {240, 7, 67}},
        {"  00 ff, ", 16, -1, {0, 255}},
        {"F0 1FF", 16, 5, {240, 0}},          // out of range: the last character, value 0
        {"G1 20", 16, 2, {0, 32}},            // the separator after the bad field
        {"7 G1 H2 20", 16, 7, {7, 0, 0, 32}}, // a later bad field wins
        {"F", 16, -1, {15}},                  // an odd number of hex digits is one field
        {"F0F", 16, 2, {0}},
        {"256", 10, 2, {0}},
        {"255", 10, -1, {255}},
        {"-1", 10, 1, {0}},
        {"1.5", 10, 2, {0}},
        {"12\t3", 10, 3, {0}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        QString const text = QString::fromLatin1(c.text);
        // The three verifiers must agree here because every text has far fewer than 50 fields, so
        // none of their different length limits comes into play.
        EXPECT_EQ(C::verifyMIDIFromQString(text, c.base), c.verify);
        EXPECT_EQ(C::verifyCustomIPMessageFromQString(text, c.base), c.verify);
        EXPECT_EQ(C::verifyPresetCustomIPMessageFromQString(text, c.base), c.verify);
        EXPECT_EQ(C::convertMIDIFromQString(text, c.base), c.converted);
        EXPECT_EQ(C::convertCustomIPFromQString(text, c.base), c.converted);
    }
}

TEST(MessageTexts, CharactersBeyondLatin1AndBadBasesAreInvalid)
{
    // A character beyond Latin-1 spoils its field, even next to a valid digit.
    QString const text = QStringLiteral("1") + QChar(0x0661) + QStringLiteral(" 20");
    // U+0661 is a digit in Unicode, so a digit test that is not limited to ASCII would let it
    // through. The spoiled field fills positions 0 and 1, and the separator at 2 is reported.
    EXPECT_EQ(C::verifyMIDIFromQString(text, 10), 2);
    EXPECT_EQ(C::convertMIDIFromQString(text, 10), (QList<int>{0, 20}));
    // An unsupported base is reported as an error at position 0, never as -1, so a caller that
    // only checks for -1 refuses the text. The conversions answer with an empty list or text
    // instead.
    EXPECT_EQ(C::verifyMIDIFromQString(QStringLiteral("10"), 8), 0);
    EXPECT_TRUE(C::convertMIDIFromQString(QStringLiteral("10"), 0).isEmpty());
    EXPECT_TRUE(C::convertMIDIOrCustomIPToQString({1, 2}, 2).isEmpty());
}

TEST(MessageTexts, LengthLimitsPerForm)
{
    // The expected verifier results: -1 is accepted, and a negated limit (-50 or -1000) says which
    // maximum was exceeded. Counts sit on each limit and one past it.
    struct sCase {
        int count;
        int midi, customIP, preset;
    } const cases[] = {
        {50, -1, -1, -1},
        {51, -50, -50, -1},
        {1000, -50, -50, -1},
        {1001, -50, -50, -1000},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.count);
        for (int base : {16, 10}) {
            QString const text = Repeated(c.count, base == 16 ? QStringLiteral("7F") : QStringLiteral("127"));
            EXPECT_EQ(C::verifyMIDIFromQString(text, base), c.midi);
            EXPECT_EQ(C::verifyCustomIPMessageFromQString(text, base), c.customIP);
            EXPECT_EQ(C::verifyPresetCustomIPMessageFromQString(text, base), c.preset);
            // The converters cut an over-long text at their limit instead of failing. The custom
            // IP converter stops at 1000, not 50, so 51 fields give 51 values although the 50-byte
            // verifier refuses them; converting is no substitute for verifying.
            EXPECT_EQ(C::convertMIDIFromQString(text, base).size(), std::min(c.count, 50));
            EXPECT_EQ(C::convertCustomIPFromQString(text, base).size(), std::min(c.count, 1000));
        }
        QString const plain(c.count, QLatin1Char('a'));
        // The plain-text verifiers answer only yes or no, since length is all these cases test.
        EXPECT_EQ(C::verifyCustomIPPlainString(plain), c.count <= 50);
        EXPECT_EQ(C::verifyPresetCustomIPPlainString(plain), c.count <= 1000);
        EXPECT_EQ(C::convertPlainStringToList(plain).size(), std::min(c.count, 1000));
    }
    // A bad field is reported even when the text is also too long.
    EXPECT_EQ(C::verifyMIDIFromQString(Repeated(60, QStringLiteral("7F")) + QStringLiteral(" ZZ"), 16), 181);
}

TEST(MessageTexts, ListsToTextAndBetweenForms)
{
    // Numbers are padded to at least two digits in both bases, so 7 becomes 07 while 240 stays as
    // it is.
    EXPECT_EQ(C::convertMIDIOrCustomIPToQString({240, 7, 67}, 10), QStringLiteral("240,07,67"));
    EXPECT_EQ(C::convertMIDIOrCustomIPToQString({240, 7, 67}, 16), QStringLiteral("F0,07,43"));
    EXPECT_EQ(C::convertMIDIOrCustomIPToQString({0, 15, 16}, 16), QStringLiteral("00,0F,10"));
    EXPECT_EQ(C::convertMIDIOrCustomIPToQString({0, 15, 16}, 10), QStringLiteral("00,15,16"));
    EXPECT_EQ(C::convertMIDIOrCustomIPToQString({}, 16), QString());
    // Values that are not bytes are left out.
    EXPECT_EQ(C::convertMIDIOrCustomIPToQString({-1, 1, 256, 2}, 16), QStringLiteral("01,02"));

    EXPECT_EQ(C::convertPlainStringToList(QStringLiteral("Go")), (QList<int>{71, 111}));
    // The UTF-8 bytes spell U+00E9 and U+20AC. The first fits in one Latin-1 byte and is kept; the
    // second does not and becomes a question mark.
    EXPECT_EQ(C::convertPlainStringToList(QString::fromUtf8("\xC3\xA9\xE2\x82\xAC")), (QList<int>{0xE9, '?'}));
    EXPECT_EQ(C::convertCustomIPToPlainQString({72, 105}), QStringLiteral("Hi"));
    // Here an oversized value is reduced to its low byte, 0x148 to 0x48, whereas the numeric texts
    // above drop such values.
    EXPECT_EQ(C::convertCustomIPToPlainQString({0x148}), QString(QChar(0x48)));

    // Every byte survives hex -> list -> decimal -> list -> plain -> list.
    QList<int> all;
    for (int i = 0; i < 256; ++i)
        all << i;
    QString const hex = C::convertMIDIOrCustomIPToQString(all, 16);
    // All 256 values exceed the 50-byte limit, so the round trip needs the preset verifier and the
    // custom IP converter; the MIDI ones would stop at 50.
    ASSERT_EQ(C::verifyPresetCustomIPMessageFromQString(hex, 16), -1);
    QString const dec = C::convertMIDIOrCustomIPToQString(C::convertCustomIPFromQString(hex, 16), 10);
    QList<int> const back = C::convertCustomIPFromQString(dec, 10);
    EXPECT_EQ(back, all);
    EXPECT_EQ(C::convertPlainStringToList(C::convertCustomIPToPlainQString(back)), all);
}

TEST(MessageTexts, CheckedTextToBytesRefusesAndKeepsBytes)
{
    // The limit is the caller's own maximum, but one above 1000 is refused even for a single byte,
    // with 1000 named in the error. An empty text is a valid message of no bytes.
    struct sCase {
        char const* text;
        C::eTextForm form;
        int limit;
        bool ok;
        char const* error;
        QList<int> bytes;
    } const cases[] = {
        {"F0 7F", C::HEX_FORM, 50, true, "", {240, 127}},
        {"", C::HEX_FORM, 50, true, "", {}},
        {"240 x", C::DECIMAL_FORM, 50, false, "invalid string near character 4", {}},
        {"1FF", C::HEX_FORM, 50, false, "invalid string near character 2", {}},
        {"Hi", C::PLAIN_FORM, 50, true, "", {72, 105}},
        {"abc", C::PLAIN_FORM, 2, false, "exceeded maximum byte length of 2", {}},
        {"01 02 03", C::HEX_FORM, 2, false, "exceeded maximum byte length of 2", {}},
        {"01", C::HEX_FORM, 1001, false, "exceeded maximum byte length of 1000", {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        // Both outputs start with leftovers, so the checks can tell that success replaces the
        // bytes and clears the old error, while a refusal leaves the bytes alone and replaces the
        // error.
        QList<int> bytes{9, 9};
        QString error = QStringLiteral("old");
        bool const ok = C::TextToBytes(QString::fromLatin1(c.text), c.form, c.limit, bytes, error);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(bytes, c.bytes);
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_EQ(bytes, (QList<int>{9, 9}));
            EXPECT_EQ(error, QString::fromLatin1(c.error));
        }
    }
    // A verifier result maps to its message by range: zero and up is a position, -1 gives no
    // message, and a lower value is a negated limit.
    EXPECT_EQ(C::MessageForVerifyResult(-50), QStringLiteral("exceeded maximum byte length of 50"));
    EXPECT_EQ(C::MessageForVerifyResult(0), QStringLiteral("invalid string near character 0"));
    EXPECT_TRUE(C::MessageForVerifyResult(-1).isEmpty());
}

TEST(MessageTexts, RecordsTakeOnlyWhatTheyHold)
{
    QList<int> fifty, fiftyOne, thousand, thousandOne;
    for (int i = 0; i < 1001; ++i) {
        // The mask keeps each value within a byte, so the lists of 51 and 1001 can only be refused
        // for their length.
        if (i < 50) fifty << (i & 0xFF);
        if (i < 51) fiftyOne << (i & 0xFF);
        if (i < 1000) thousand << (i & 0xFF);
        thousandOne << (i & 0xFF);
    }

    cSoftControlSetting setting;
    ASSERT_TRUE(C::FillMIDIString(C::convertMIDIFromQString(QStringLiteral("F0 7F F7"), 16), setting));
    cSoftControlSetting::sMIDIStringData midi = setting.GetSoftSwitchMIDIStringData();
    ASSERT_EQ(midi.mLength, 3);
    EXPECT_EQ(midi.mBytes[0], 0xF0);
    EXPECT_EQ(midi.mBytes[2], 0xF7);
    EXPECT_TRUE(C::FillMIDIString(fifty, setting));
    EXPECT_FALSE(C::FillMIDIString(fiftyOne, setting));
    EXPECT_FALSE(C::FillMIDIString({1, 300}, setting));
    // Still 50 from the last accepted list: neither the over-long list nor the one with 300 in
    // second place has changed the stored length.
    EXPECT_EQ(setting.GetSoftSwitchMIDIStringData().mLength, 50);

    sCustomIPMessage key{};
    EXPECT_TRUE(C::FillCustomIPMessage(fifty, key));
    EXPECT_EQ(key.mLength, 50);
    EXPECT_FALSE(C::FillCustomIPMessage(fiftyOne, key));
    EXPECT_FALSE(C::FillCustomIPMessage({-1}, key));
    EXPECT_EQ(key.mLength, 50);
    EXPECT_EQ(key.mMessage[49], 49);

    sCustomIPMessageForPresets scene{};
    EXPECT_TRUE(C::FillPresetCustomIPMessage(thousand, scene));
    EXPECT_EQ(scene.mLength, 1000);
    // 999 & 0xFF is 231, which shows that the last place of the record is really filled.
    EXPECT_EQ(scene.mMessage[999], 999 & 0xFF);
    EXPECT_FALSE(C::FillPresetCustomIPMessage(thousandOne, scene));
    EXPECT_FALSE(C::FillPresetCustomIPMessage({256}, scene));
    EXPECT_EQ(scene.mLength, 1000);
    EXPECT_TRUE(C::FillPresetCustomIPMessage(C::convertPlainStringToList(QStringLiteral("Hi")), scene));
    EXPECT_EQ(scene.mLength, 2);
    EXPECT_EQ(scene.mMessage[0], 'H');
    // The earlier message of 1000 bytes had 2 at this index, so a shorter message must also clear
    // what lies behind its end.
    EXPECT_EQ(scene.mMessage[2], 0);
}

// The pages call the operations from JavaScript: arrays and strings cross into the lists and
// texts, and whatever a script passes never yields a value outside a byte.
TEST(MessageTexts, CalledFromQml)
{
    QQmlEngine engine;
    cMessageTexts texts;
    // The context does not take ownership of the object, so it can live on the stack of the test.
    engine.rootContext()->setContextProperty(QStringLiteral("texts"), &texts);
    // Results are compared as text, which is why the scripts join their arrays. In the list with
    // 300, -1 and 'x', the first two are dropped, while 'x' crosses over as 0 and appears as 00.
    struct sCase {
        char const* script;
        char const* result;
    } const cases[] = {
        {"texts.verifyMIDIFromQString('F0 1FF', 16)", "5"},
        {"texts.verifyPresetCustomIPMessageFromQString('', 16)", "-1"},
        {"texts.verifyCustomIPPlainString('x'.repeat(51))", "false"},
        {"texts.verifyPresetCustomIPPlainString('x'.repeat(1000))", "true"},
        {"texts.convertMIDIFromQString('f0 7 ,  43', 16).join(' ')", "240 7 67"},
        {"texts.convertCustomIPFromQString('G1 20', 16).join(' ')", "0 32"},
        {"texts.convertPlainStringToList('Go').join(' ')", "71 111"},
        {"texts.convertMIDIOrCustomIPToQString([240, 7, 67], 10)", "240,07,67"},
        {"texts.convertMIDIOrCustomIPToQString([300, -1, 'x', 16], 16)", "00,10"},
        {"texts.convertCustomIPToPlainQString([72, 105])", "Hi"},
        {"texts.convertMIDIFromQString('7F '.repeat(60), 16).length", "50"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.script);
        QQmlExpression expression(engine.rootContext(), nullptr, QString::fromLatin1(c.script));
        QVariant const value = expression.evaluate();
        // A script that fails yields an empty value, so the error is checked first to show the
        // script's own message instead of a puzzling mismatch.
        ASSERT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
        EXPECT_EQ(value.toString(), QString::fromLatin1(c.result));
    }
}

}  // namespace test_message_texts
