/*
 * Recognises pieces of the configuration XML in two ways. The patterns work on raw text, line by
 * line or across a whole unit entry, while the reader functions parse from a device with
 * QXmlStreamReader and stop as soon as they have their answer. Both readers go through
 * ReadRootElement first.
 */
#include "CustomController/Global/ConfigFileFormat.h"

#include "TWNet/Core/Trace.h"

#include <QIODevice>
#include <QXmlStreamReader>

namespace CustomController {
namespace ConfigFileFormat {

namespace {

// Returns a new QRegExp for each call because a QRegExp stores the captures of its last match, so
// a shared one would mix up its users.
QRegExp Pattern(char const* text)
{
    return QRegExp(QString::fromLatin1(text), Qt::CaseSensitive, QRegExp::RegExp);
}

} // namespace

QRegExp LayoutsLinePattern() { return Pattern(R"re([\s]*<Layouts/?>)re"); }
QRegExp EmptyLayoutsPattern() { return Pattern(R"re([\s]*<Layouts/>)re"); }
// The space after the name keeps <Layouts> from matching.
QRegExp LayoutStartPattern() { return Pattern(R"re([\s]*<Layout )re"); }
QRegExp OneLineLayoutPattern() { return Pattern(R"re([\s]*<Layout .*/>)re"); }
QRegExp LayoutEndPattern() { return Pattern(R"re([\s]*</Layout>)re"); }
QRegExp LayoutsEndPattern() { return Pattern(R"re([\s]*</Layouts>)re"); }
QRegExp WidgetLinePattern() { return Pattern(R"re([\s]*<Widget .*>)re"); }
// Capture 1 is the attribute name and capture 2 its digits, which may be empty.
QRegExp ResourceIdAttributePattern() { return Pattern(R"re(([a-zA-Z]*[Rr]esourceId)="([0-9]*)")re"); }
QRegExp ResourceLinePattern() { return Pattern(R"re([\s]*<Resource id="([0-9]*)")re"); }
QRegExp SceneItemPattern()
{
    // Takes a number, a range such as 3-7, or a non-empty quoted text; the capture keeps the
    // quotes.
    return Pattern(R"re(((?:\d+(?:-\d+)?)|(?:"(?:[\w~`!@#$%^&*()\-+={}[\]\?\/:;'<>,.| ]|\\\\|\\"\\\*)+")))re");
}
QRegExp DigitsPattern() { return Pattern(R"re([\d]+)re"); }

QRegularExpression const& UnitLinePattern()
{
    // Captures 1 to 4 are the text up to the address, the address, the text up to the password
    // attribute, and the rest. The password itself is not captured, and it must follow the
    // address.
    static QRegularExpression const pattern(
        QStringLiteral(R"re(^(.*<Unit.*nameOrIpAddress=\")([^"]*)(\".*)password=\"[^"]*\"(.*\/>.*)$)re"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

QRegularExpression const& PasswordAttributePattern()
{
    // The lookbehind rejects longer names ending in password, such as oldpassword or x:password.
    // Capture 1 includes the quotes.
    static QRegularExpression const pattern(QStringLiteral(R"re((?<![\w.:-])password\s*=\s*("[^"]*"|'[^']*'))re"));
    return pattern;
}

bool ReadRootElement(QXmlStreamReader& reader)
{
    if (reader.readNextStartElement())
        return true;
    TRACE_ERR("Error reading start element - found %s", reader.name().toUtf8().constData());
    return false;
}

bool ReadAllowUserList(QIODevice& device)
{
    QXmlStreamReader reader(&device);
    if (!ReadRootElement(reader))
        return false;
    for (QXmlStreamAttribute const& attribute : reader.attributes()) {
        // Only the exact text true counts; True, 1 or a missing attribute gives false.
        if (attribute.name() == QLatin1String("allowUserList"))
            return attribute.value() == QLatin1String("true");
    }
    return false;
}

bool FindUnitPassword(QIODevice& device, std::string const& nameOrIpAddress, std::string& password)
{
    QXmlStreamReader reader(&device);
    if (!ReadRootElement(reader))
        return false;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Units")) {
            // Skipping to the element's end keeps the loop at this depth; otherwise its children
            // would be read as siblings.
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("Unit")) {
                reader.skipCurrentElement();
                continue;
            }
            QXmlStreamAttributes const attributes = reader.attributes();
            if (attributes.value(QLatin1String("nameOrIpAddress")).toUtf8().toStdString() != nameOrIpAddress) {
                reader.skipCurrentElement();
                continue;
            }
            // The first matching unit decides. An empty password is stored but reported as false;
            // without a match, password stays untouched.
            password = attributes.value(QLatin1String("password")).toUtf8().toStdString();
            return !password.empty();
        }
        return false;
    }
    return false;
}

} // namespace ConfigFileFormat
} // namespace CustomController
