#pragma once
// What the configuration server itself reads of the custom-controller configuration file: the
// root element's allow-user-list attribute, the stored administrator password hashes of other
// units, and the line patterns by which runner documents are cut out of the file. The editor
// owns the rest of the document; nothing here checks or rewrites it.
//
// The QRegExp patterns are handed out as fresh objects because QRegExp keeps its last match
// inside itself and so cannot be shared between threads; QRegularExpression can.
#include <QRegExp>
#include <QRegularExpression>
#include <QString>
#include <string>

class QIODevice;
class QXmlStreamReader;

namespace CustomController {
namespace ConfigFileFormat {

// Searched anywhere in a line with QRegExp::indexIn (the leading blanks are no anchor).
QRegExp LayoutsLinePattern();     // opens "Layouts", or is an empty "Layouts" element
QRegExp EmptyLayoutsPattern();
QRegExp LayoutStartPattern();
QRegExp OneLineLayoutPattern();
QRegExp LayoutEndPattern();
QRegExp LayoutsEndPattern();
QRegExp WidgetLinePattern();
QRegExp ResourceIdAttributePattern(); // cap(1) the attribute's name, cap(2) its decimal value
QRegExp ResourceLinePattern();        // cap(1) the resource id
QRegExp SceneItemPattern();           // cap(1) a number, a range a-b or a quoted name pattern
QRegExp DigitsPattern();

// A "Unit" element on one line of its own, matched against the whole line with its line end:
// 1 up to the opening quote of nameOrIpAddress, 2 its value, 3 from the closing quote to the
// password attribute, 4 from after the password attribute to the line end.
QRegularExpression const& UnitLinePattern();
// Any password attribute with its value, for header lines that are
// not unit lines (a "Unit" element spread over several lines).
QRegularExpression const& PasswordAttributePattern();

// Reads up to the first start element; false (logged as a read error with the name the
// reader stopped at) when the document has none.
bool ReadRootElement(QXmlStreamReader& reader);

// The root's first "allowUserList" attribute is exactly "true". The device is open for reading.
bool ReadAllowUserList(QIODevice& device);

// The stored base64 password hash of the first "Unit" (in the root's "Units") whose
// "nameOrIpAddress" equals nameOrIpAddress byte for byte; false when there is none or when
// that first one's password is empty. The device is open for reading.
bool FindUnitPassword(QIODevice& device, std::string const& nameOrIpAddress, std::string& password);

} // namespace ConfigFileFormat
} // namespace CustomController
