// The runner's document: the file's header with other units' passwords taken out and their
// current addresses put in, the layouts for the runner's device, user and scene, and the
// resources those layouts use that the runner does not hold yet. The file is handled line by
// line with the file's patterns; only one layout element at a time goes through an XML reader.
#include "CustomController/Global/ConfigFileFormat.h"
#include "CustomController/Global/ReplyWorkerThread.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/QT/ConnectionThread.h"
#include "TWNet/QT/UnitFinder.h"

#include <QBuffer>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QMutexLocker>
#include <QXmlStreamReader>
#include <algorithm>
#include <climits>

namespace CustomController {

namespace {

// The patterns are compiled once; each thread that searches gets its own copies, because a
// QRegExp keeps its last match inside itself.
struct sLinePatterns
{
    QRegExp layoutsLine = ConfigFileFormat::LayoutsLinePattern();
    QRegExp emptyLayouts = ConfigFileFormat::EmptyLayoutsPattern();
    QRegExp layoutStart = ConfigFileFormat::LayoutStartPattern();
    QRegExp oneLineLayout = ConfigFileFormat::OneLineLayoutPattern();
    QRegExp layoutEnd = ConfigFileFormat::LayoutEndPattern();
    QRegExp layoutsEnd = ConfigFileFormat::LayoutsEndPattern();
    QRegExp widgetLine = ConfigFileFormat::WidgetLinePattern();
    QRegExp resourceIdAttribute = ConfigFileFormat::ResourceIdAttributePattern();
    QRegExp resourceLine = ConfigFileFormat::ResourceLinePattern();
    QRegExp sceneItem = ConfigFileFormat::SceneItemPattern();
    QRegExp digits = ConfigFileFormat::DigitsPattern();
};

// The returned copies are shared by each call on the same thread, captures included. A caller has
// to read cap() or matchedLength() before the same pattern is searched again, so code that loops
// over one pattern copies what it needs first, as SceneInSceneString does with the item and its
// length.
sLinePatterns& Patterns()
{
    thread_local sLinePatterns patterns;
    return patterns;
}

// The match may sit anywhere in the text unless the pattern itself is anchored. The search also
// sets the pattern's captures, which GetResourceSeekPositionsAndLength reads straight after a
// successful call.
bool Matches(QRegExp& pattern, QString const& text)
{
    return pattern.indexIn(text) != -1;
}

// A line as text: its bytes up to the first NUL, as UTF-8.
QString LineText(QByteArray const& line)
{
    // The header and the lines that open and close the layouts are sent from this text, while
    // layouts and resource lines are sent as the raw bytes read. A NUL therefore cuts the former
    // short but leaves the latter whole.
    int const nul = line.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? line : line.left(nul));
}

// A number attribute: decimal; anything that is not a number counts as 0.
int AttributeNumber(QStringRef const& value)
{
    // "1" gives 1, while "true", an empty value or a number too large for an int gives 0. An
    // attribute such as allUsers="true" therefore counts as not set.
    bool ok = false;
    int const n = value.toInt(&ok, 10);
    return ok ? n : 0;
}

// Added only when GetLayoutData stops before the file's own closing line; otherwise that line is
// copied.
constexpr char const* LAYOUTS_CLOSE = "    </Layouts>\n";
constexpr char const* RESOURCES_OPEN = "    <Resources>\n";
constexpr char const* RESOURCES_CLOSE = "    </Resources>\n";
// The scene number that stands for no scene recalled yet; number items in a scene list never match
// it, but quoted names are still compared.
constexpr UWORD NO_SCENE = 0xFFFF;
// Parts 0 to 65535 are the ones that fit the UWORD fields SendConfigDataMessage writes.
constexpr qint64 MAX_PARTS = 65536;

} // namespace

// Reads just the first start element, so errors further down the file go unnoticed here. The XML
// reader takes the file in blocks and leaves its position somewhere past the tag, hence the rewind
// before returning: GetDataUpToLayouts must start at the first byte.
bool cReplyWorkerThread::GetTopLevelTag(QFile& file, QString& tag)
{
    tag.clear();
    if (!file.seek(0))
        return false;
    bool found = false;
    {
        QXmlStreamReader reader(&file);
        if (reader.readNextStartElement()) {
            // The closing tag must repeat the name as written, prefix and all.
            tag = reader.qualifiedName().toString();
            found = true;
        }
    }
    return file.seek(0) && found;
}

// Collects lines with their line ends and stops in front of the layouts line, so that
// GetLayoutData reads that line first. Without such a line the whole file ends up in the list and
// the file is left at its end.
void cReplyWorkerThread::GetDataUpToLayouts(QFile& file, QStringList& lines)
{
    QRegExp& layoutsLine = Patterns().layoutsLine;
    while (!file.atEnd()) {
        qint64 const position = file.pos();
        QString const text = LineText(file.readLine());
        if (Matches(layoutsLine, text)) {
            // The line has already been read, so the position is put back to its start for
            // GetLayoutData.
            file.seek(position);
            return;
        }
        lines.append(text);
    }
}

void cReplyWorkerThread::AddUnitIpAddressesAndRemovePasswords(QStringList& lines)
{
    // Looked up once by unit name before the lines are walked. Without a finder the map stays
    // empty: no address is added, but the passwords still go.
    QMap<QString, QString> addresses;
    if (cMultiUnitFinder* finder = ConnectionUnitFinder()) {
        for (sUnit const& unit : finder->GetFoundUnits()) {
            bool ok = false;
            quint32 const ipv4 = unit.Address.toIPv4Address(&ok);
            // An address with no IPv4 form is written as 0.0.0.0. If two found units share a name,
            // the later one replaces the earlier.
            addresses.insert(unit.Name, QHostAddress(ok ? ipv4 : 0u).toString());
        }
    }

    QRegularExpression const& unitLine = ConfigFileFormat::UnitLinePattern();
    QRegularExpression const& password = ConfigFileFormat::PasswordAttributePattern();
    for (QString& line : lines) {
        // The line is rebuilt from the four captures alone, so whatever the pattern matches
        // between them is dropped. Capture 2 is the unit's name and the key into the addresses; a
        // unit that was not found keeps its line without a unitFinderIpAddress attribute.
        QRegularExpressionMatch const match = unitLine.match(line);
        if (match.hasMatch()) {
            auto const found = addresses.constFind(match.captured(2));
            if (found == addresses.constEnd())
                line = match.captured(1) + match.captured(2) + match.captured(3) + match.captured(4);
            else
                line = match.captured(1) + match.captured(2) + match.captured(3) +
                       QStringLiteral(" unitFinderIpAddress=\"") + found.value() + QStringLiteral("\" ") +
                       match.captured(4);
        }
        // Whatever the unit-line split left (a unit spread over several lines, a second
        // password attribute on one line), no password reaches a runner.
        // Removal can join text into a new attribute, so it runs until none is left.
        while (line.contains(password))
            line.remove(password);
    }
}

// Expects the file to stand on the layouts line, where GetDataUpToLayouts leaves it. Matching
// layouts are copied byte for byte, their resource ids gathered and their indices noted in file
// order. On return the file stands just after the last line read, which may be in the middle of
// the layouts; the resource search carries on from there.
void cReplyWorkerThread::GetLayoutData(QFile& file, UBYTE deviceType, std::string const& userName,
                                       QByteArray& layouts, std::set<int>& resourceIds, std::list<int>& layoutIndices)
{
    if (file.atEnd())
        return;   // no layouts line: the whole file was header
    sLinePatterns& patterns = Patterns();
    QString const layoutsLine = LineText(file.readLine());
    layouts += layoutsLine.toUtf8();
    // This one line is already the complete element, so there are no layouts to walk and no
    // closing line to add.
    if (Matches(patterns.emptyLayouts, layoutsLine))
        return;

    // Counts each layout block, matching or not, so an index names the same layout for every
    // runner as long as the file is unchanged. If layouts 0 and 2 match, the list is 0, 2.
    int index = 0;
    bool firstOrientation = false;
    bool secondOrientation = false;
    while (!file.atEnd()) {
        QByteArray layout = file.readLine();
        QString const text = LineText(layout);
        if (Matches(patterns.layoutsEnd, text)) {
            layouts += text.toUtf8();
            return;
        }
        if (Matches(patterns.oneLineLayout, text)) {
            // the layout is this line
        } else if (Matches(patterns.layoutStart, text)) {
            // A block closed on its own opening line needs no further lines.
            int const start = patterns.layoutStart.indexIn(text);
            // The search for the end starts behind the matched opening, so the opening itself
            // cannot be taken for the end. Otherwise lines are added until one holds the end or
            // the file runs out.
            bool closed = patterns.layoutEnd.indexIn(text, start + patterns.layoutStart.matchedLength()) != -1;
            while (!closed && !file.atEnd()) {
                QByteArray const line = file.readLine();
                layout += line;
                closed = Matches(patterns.layoutEnd, LineText(line));
            }
        } else {
            // A line outside any layout is neither copied nor counted, so blank lines do not shift
            // the indices.
            continue;
        }

        // Reset for each layout: one without an orientation attribute keeps 0, which covers both
        // orientations.
        int orientation = 0;
        if (DoesLayoutDataMatch(layout, deviceType, userName, orientation)) {
            AppendResourceIds(layout, resourceIds);
            layouts += layout;
            layoutIndices.push_back(index);
            if (orientation == 0) {
                firstOrientation = secondOrientation = true;
            } else if (orientation == 1) {
                firstOrientation = true;
            } else if (orientation == 2) {
                secondOrientation = true;
            }
            // A desktop takes the first match only. Other devices go on until both orientations
            // are covered: with matches of orientation 1, 1 and 2 all three are copied and the
            // walk ends at the third, while a single match of orientation 0 ends it at once. The
            // file's closing line is not reached this way, so one is written here.
            if (deviceType == DEVICE_DESKTOP || (firstOrientation && secondOrientation)) {
                layouts += LAYOUTS_CLOSE;
                return;
            }
        }
        ++index;
    }
}

// Needs a yes from all three of user, device and scene; a missing attribute group counts as no.
// Only the layout's opening element is parsed. The flags are only ever raised, so the order of the
// attributes does not matter, and allUsers or allScenes wins over a list that lacks the user or
// scene. The orientation may be set even when the result is false, so callers use it only on a
// match.
bool cReplyWorkerThread::DoesLayoutDataMatch(QByteArray const& layout, UBYTE deviceType,
                                             std::string const& userName, int& orientation)
{
    QXmlStreamReader reader(layout);
    if (!reader.readNextStartElement())
        return false;

    QString const user = QString::fromStdString(userName);
    bool userFlag = false;
    bool deviceFlag = false;
    bool sceneFlag = false;
    for (QXmlStreamAttribute const& attribute : reader.attributes()) {
        QStringRef const name = attribute.name();
        QStringRef const value = attribute.value();
        if (name == QLatin1String("allUsers")) {
            if (AttributeNumber(value) != 0)
                userFlag = true;
        } else if (name == QLatin1String("users")) {
            if (!userFlag) {
                // Names are compared whole and case-sensitively, with no trimming: in "ann, bob"
                // the second entry is " bob" with its space and does not match bob.
                for (QStringRef const& part : value.split(QLatin1Char(','))) {
                    if (part == user) {
                        userFlag = true;
                        break;
                    }
                }
            }
        } else if (name == QLatin1String("desktop") || name == QLatin1String("phone") ||
                   name == QLatin1String("tablet")) {
            UBYTE const type = name == QLatin1String("desktop") ? DEVICE_DESKTOP
                             : name == QLatin1String("phone")   ? DEVICE_PHONE
                                                                : DEVICE_TABLET;
            // The three device attributes are independent, so one layout can serve several device
            // types; only the one for the runner's own type can raise the flag.
            if (AttributeNumber(value) != 0 && deviceType == type)
                deviceFlag = true;
        } else if (name == QLatin1String("orientation")) {
            orientation = AttributeNumber(value);
        } else if (name == QLatin1String("allScenes")) {
            if (AttributeNumber(value) != 0)
                sceneFlag = true;
        } else if (name == QLatin1String("scenes")) {
            // The scene is read from the worker's current state at this moment, not passed in, so
            // the same layout can give another answer after a scene change.
            if (!sceneFlag)
                sceneFlag = SceneInSceneString(value.toString().toStdString(), GetCurrentSceneNumber(),
                                               GetCurrentSceneName());
        }
    }
    return userFlag && deviceFlag && sceneFlag;
}

// Walks the list item by item and returns at the first that matches. An unquoted item is compared
// by number, a quoted one as a wildcard against the scene's name. An empty list matches nothing
// unless the item pattern itself finds something in it.
bool cReplyWorkerThread::SceneInSceneString(std::string const& scenes, UWORD sceneNumber,
                                            std::string const& sceneName) const
{
    sLinePatterns& patterns = Patterns();
    QString const list = QString::fromStdString(scenes);
    QString const name = QString::fromStdString(sceneName);
    int pos = 0;
    for (;;) {
        int const at = patterns.sceneItem.indexIn(list, pos);
        if (at < 0)
            return false;
        // Copied out now, along with the match length, before the item is examined and the search
        // moves on.
        QString const item = patterns.sceneItem.cap(1);
        int const length = patterns.sceneItem.matchedLength();

        bool matches = false;
        if (!item.startsWith(QLatin1Char('"'))) {
            // A number n is scene n counting from 1; a range a-b covers a to b - 1. No scene
            // recalled yet is no number at all.
            QList<qint64> numbers;
            bool allConverted = true;
            int digitsPos = 0;
            while ((digitsPos = patterns.digits.indexIn(item, digitsPos)) != -1) {
                bool ok = false;
                int const n = patterns.digits.cap(0).toInt(&ok, 10);
                // A number too large for an int still takes its place in the list, but it clears
                // allConverted, so the whole item then matches nothing.
                numbers.append(ok ? n : 0);
                allConverted = allConverted && ok;
                digitsPos += patterns.digits.matchedLength();
            }
            if (sceneNumber != NO_SCENE && allConverted) {
                // The stored scene number counts from 0. The item "4" matches 3, and "3-5" matches
                // 2 and 3, since 3 - 1 = 2 is included and 5 - 1 = 4 is not. An item with no
                // numbers or more than two matches nothing.
                if (numbers.size() == 2)
                    matches = numbers[0] - 1 <= sceneNumber && sceneNumber < numbers[1] - 1;
                else if (numbers.size() == 1)
                    matches = numbers[0] - 1 == sceneNumber;
            }
        } else {
            // The quotes are stripped and the rest must cover the whole name, so "Act*" matches
            // "Act 1" but not "First Act". Case counts.
            QRegExp wildcard(item.mid(1, item.size() - 2), Qt::CaseSensitive, QRegExp::WildcardUnix);
            matches = wildcard.exactMatch(name);
        }
        if (matches)
            return true;
        // Moves on by at least one character, so that an empty match cannot hold the loop in
        // place.
        pos = at + std::max(length, 1);
    }
}

// Takes its own copy because QBuffer wants a pointer to a byte array it could change, and the
// caller still has to append the layout. Ids go into a set, so a resource used by several widgets
// or layouts is sent once.
void cReplyWorkerThread::AppendResourceIds(QByteArray layout, std::set<int>& resourceIds)
{
    sLinePatterns& patterns = Patterns();
    QBuffer buffer(&layout);
    buffer.open(QIODevice::ReadOnly);
    while (!buffer.atEnd()) {
        QString text = LineText(buffer.readLine());
        // The line end is cut off, LF and CR alike, so the widget pattern sees the same text for
        // files of either line-end style.
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        if (!Matches(patterns.widgetLine, text))
            continue;
        int pos = 0;
        while ((pos = patterns.resourceIdAttribute.indexIn(text, pos)) != -1) {
            bool ok = false;
            // Capture 2 holds the id. One that does not convert to an int is passed over, and the
            // search goes on along the line, as a line can name several resources.
            int const id = patterns.resourceIdAttribute.cap(2).toInt(&ok, 10);
            if (ok)
                resourceIds.insert(id);
            pos += std::max(patterns.resourceIdAttribute.matchedLength(), 1);
        }
    }
}

// Searches forward from where the layouts ended and notes where each wanted resource line starts.
// The set is a copy used as a list of what is still missing: each id found is taken out, so the
// search ends early once all are found and a second line with the same id is ignored. Positions
// come in file order. Ids that are not in the file are silently left out.
int cReplyWorkerThread::GetResourceSeekPositionsAndLength(QFile& file, std::set<int> resourceIds,
                                                          std::list<qint64>& positions)
{
    QRegExp& resourceLine = Patterns().resourceLine;
    qint64 length = 0;
    while (!resourceIds.empty() && !file.atEnd()) {
        qint64 const position = file.pos();
        QByteArray const line = file.readLine();
        if (!Matches(resourceLine, LineText(line)))
            continue;
        bool ok = false;
        int const id = resourceLine.cap(1).toInt(&ok, 10);
        if (!ok)
            continue;
        auto const found = resourceIds.find(id);
        if (found == resourceIds.end())
            continue;
        resourceIds.erase(found);
        positions.push_back(position);
        // Counts the raw bytes with the line end, not the decoded text, because the line is later
        // sent as those bytes.
        length += line.size();
    }
    return static_cast<int>(std::min<qint64>(length, INT_MAX));
}

// Runs the same selection as SendRunnerConfigData but keeps only the indices, so SendSceneChange
// can compare them with the ones remembered. A configuration that is absent, empty or unreadable
// gives an empty list.
std::list<int> cReplyWorkerThread::GetMatchingLayoutIndices(sRunnerInformItem const& runner)
{
    std::list<int> indices;
    QMutexLocker fileLock(mConfigFileMutex);
    QFile file;
    if (OpenConfigFile(file) != eConfigFileState::OPENED)
        return indices;
    QStringList header;
    GetDataUpToLayouts(file, header);
    QByteArray layouts;
    std::set<int> resourceIds;
    GetLayoutData(file, runner.mDeviceType, runner.mUserName, layouts, resourceIds, indices);
    return indices;
}

void cReplyWorkerThread::SendRunnerConfigData(cTWNetMessage& reply, UBYTE deviceType, std::string const& userName,
                                              std::set<int> const& resourceIdsHeld)
{
    // Held until the last part has gone: the positions and lengths noted below are read back
    // later, and a file rewritten in between would no longer fit them.
    QMutexLocker fileLock(mConfigFileMutex);
    QFile file;
    if (!OpenConfigFileForReply(file, reply))
        return;

    QString tag;
    if (!GetTopLevelTag(file, tag)) {
        TRACE_ERR("Problem getting top level tag");
        file.seek(0);
    }

    QStringList header;
    GetDataUpToLayouts(file, header);
    AddUnitIpAddressesAndRemovePasswords(header);
    // The lines kept their own line ends, so they are joined with nothing between them.
    QByteArray document = header.join(QString()).toUtf8();

    QByteArray layouts;
    std::set<int> resourceIds;
    std::list<int> indices;
    GetLayoutData(file, deviceType, userName, layouts, resourceIds, indices);
    // Resources the runner already holds are left out of the document altogether.
    for (int held : resourceIdsHeld)
        resourceIds.erase(held);

    // The reply's destination is the runner's handle, so this is the same key
    // GetCurrentLayoutIndices looks up. The old selection is erased first, since a multimap would
    // otherwise keep both.
    std::pair<UWORD, UWORD> const runner(reply.mConnectionId, reply.mDestination);
    mCurrentLayoutIndices.erase(runner);
    for (int index : indices)
        mCurrentLayoutIndices.emplace(runner, index);

    document += layouts;
    document += RESOURCES_OPEN;
    QByteArray const closing = QByteArray(RESOURCES_CLOSE) + "</" + tag.toUtf8() + ">";

    std::list<qint64> positions;
    qint64 const resourcesLength = GetResourceSeekPositionsAndLength(file, resourceIds, positions);
    qint64 const total = document.size() + resourcesLength + closing.size();
    if ((total - 1) / CONFIG_PART_SIZE >= MAX_PARTS) {
        TRACE_ERR("Custom controller runner document too large to send (%lld bytes)", static_cast<long long>(total));
        SendFailReply(reply);
        return;
    }
    // Parts count from 0: a total of exactly CONFIG_PART_SIZE bytes gives last part 0, one byte
    // more gives 1. The number goes out with every part, so the total must be known before the
    // first is sent.
    int const lastPart = static_cast<int>((total - 1) / CONFIG_PART_SIZE);

    // The parts are cut at byte counts from the stream document, resource lines, closing;
    // the resource lines are read back one at a time, each exactly as long as when it was found.
    QByteArray pending = document;
    auto nextResource = positions.begin();
    bool closingAdded = false;
    int part = 0;
    qint64 sent = 0;
    while (part <= lastPart) {
        // Tops up until a full part is ready or the stream is used up. A long resource line can
        // carry pending well past one part; the surplus stays there for the next ones, so only
        // about one line plus one part is held beyond the document itself.
        while (pending.size() < CONFIG_PART_SIZE && (nextResource != positions.end() || !closingAdded)) {
            if (nextResource != positions.end()) {
                QByteArray line;
                if (file.seek(*nextResource))
                    line = file.readLine();
                pending += line;
                ++nextResource;
            } else {
                pending += closing;
                closingAdded = true;
            }
        }
        QByteArray const data = pending.left(CONFIG_PART_SIZE);
        pending.remove(0, data.size());
        // The stream ran dry before the announced last part, for instance because a resource line
        // could not be read back.
        if (data.isEmpty() && part > 0)
            break;
        SendConfigDataMessage(reply, data, part, lastPart);
        sent += data.size();
        ++part;
    }
    // Parts already sent cannot be recalled, so the client gets the failure answer after them.
    if (sent != total) {
        TRACE_ERR("Problem sending file %d %d %d", part, lastPart, file.atEnd() ? 1 : 0);
        SendFailReply(reply);
    }
}

} // namespace CustomController
