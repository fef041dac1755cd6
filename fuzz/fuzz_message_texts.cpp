// fuzz-links: SystemManager
// Arbitrary typed text for a MIDI or custom IP message: the first byte picks the form and the
// limit, the rest is UTF-16 text. Whatever the text, no conversion yields a value outside a
// byte or a list longer than its record; a text that verifies converts back to a text that
// reads the same bytes; a refused text leaves the caller's bytes alone.
#include "SystemManager/MessageTexts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckBytes(QList<int> const& values, int limit)
{
    Check(values.size() <= limit);
    for (int const v : values)
        Check(v >= 0 && v <= 255);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1)
        return 0;
    uint8_t const selector = data[0];
    int const base = (selector & 1) ? 16 : 10;
    QString const text = QString::fromUtf16(reinterpret_cast<char16_t const*>(data + 1), static_cast<int>((size - 1) / 2));

    CheckBytes(cMessageTexts::convertMIDIFromQString(text, base), cMessageTexts::MAX_MIDI_BYTES);
    QList<int> const values = cMessageTexts::convertCustomIPFromQString(text, base);
    CheckBytes(values, cMessageTexts::MAX_PRESET_CUSTOM_IP_BYTES);
    CheckBytes(cMessageTexts::convertPlainStringToList(text), cMessageTexts::MAX_PRESET_CUSTOM_IP_BYTES);

    int const verified = cMessageTexts::verifyPresetCustomIPMessageFromQString(text, base);
    Check(verified == cMessageTexts::TEXT_VALID || verified == -cMessageTexts::MAX_PRESET_CUSTOM_IP_BYTES ||
          (verified >= 0 && verified < text.size()));
    if (verified == cMessageTexts::TEXT_VALID) {
        QString const back = cMessageTexts::convertMIDIOrCustomIPToQString(values, (selector & 2) ? 16 : 10);
        Check(cMessageTexts::verifyPresetCustomIPMessageFromQString(back, (selector & 2) ? 16 : 10) == cMessageTexts::TEXT_VALID);
        Check(cMessageTexts::convertCustomIPFromQString(back, (selector & 2) ? 16 : 10) == values);
        Check(cMessageTexts::convertPlainStringToList(cMessageTexts::convertCustomIPToPlainQString(values)) == values);
    }

    int const limit = (selector & 4) ? cMessageTexts::MAX_MIDI_BYTES : cMessageTexts::MAX_PRESET_CUSTOM_IP_BYTES;
    auto const form = (selector & 8) ? cMessageTexts::PLAIN_FORM
                                     : ((selector & 1) ? cMessageTexts::HEX_FORM : cMessageTexts::DECIMAL_FORM);
    QList<int> bytes{-7};
    QString error;
    if (cMessageTexts::TextToBytes(text, form, limit, bytes, error)) {
        CheckBytes(bytes, limit);
        Check(error.isEmpty());
        sCustomIPMessageForPresets record{};
        Check(cMessageTexts::FillPresetCustomIPMessage(bytes, record) && record.mLength == bytes.size());
    } else {
        Check(bytes == QList<int>{-7} && !error.isEmpty());
    }
    return 0;
}
