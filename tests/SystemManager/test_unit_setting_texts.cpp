// The texts the unit settings forms send: the Latin-1 copy a unit's discovery object takes is
// bounded and ended, whatever the user typed.
#include "SystemManager/UnitSettingTexts.h"

#include <cstring>
#include <gtest/gtest.h>

namespace test_unit_setting_texts {

namespace
{

TEST(UnitSettingTexts, Latin1CopyIsCutAtItsLengthAndAtTheFirstCharacterOutsideLatin1)
{
    struct sCase {
        QString text;
        int maxLength;
        char const* expected;
    } const cases[] = {
        {QStringLiteral("Hall"), 16, "Hall"},
        {QStringLiteral("Seventeen letters"), 16, "Seventeen letter"},
        {QString::fromUtf8("Caf\xc3\xa9"), 16, "Caf\xe9"},             // Latin-1 as it is
        {QString::fromUtf8("Hall \xe2\x82\xac 2"), 16, "Hall "},          // the euro sign ends it
        {QString(QStringLiteral("ab")) + QChar(0) + QStringLiteral("cd"), 16, "ab"},
        {QStringLiteral("192.168.100.200x"), 15, "192.168.100.200"},
        {QString(), 15, ""},
    };
    for (sCase const& c : cases) {
        char dst[cUnitSettingTexts::MAX_NAME_LENGTH + 2];
        std::memset(dst, 'X', sizeof dst);
        cUnitSettingTexts::ToLatin1(c.text, c.maxLength, dst);
        EXPECT_STREQ(dst, c.expected) << c.text.toStdString();
        EXPECT_EQ(dst[c.maxLength + 1], 'X') << "written past the end: " << c.text.toStdString();
    }
}

} // namespace

}  // namespace test_unit_setting_texts
