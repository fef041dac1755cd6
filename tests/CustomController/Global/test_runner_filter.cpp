// The runner's document cut out of the configuration file: header without passwords and with
// the addresses discovery sees, the layouts for a device, user and scene, the resources the
// runner lacks, and the scene lists and layout attributes the selection reads.
#include "CustomController/Global/ConfigFileFormat.h"
#include "ReplyWorkerHarness.h"

#include "TWNet/QT/ConnectionThread.h"
#include "TWNet/QT/UnitFinder.h"

#include <QBuffer>

using namespace CustomController;
using namespace nReplyWorkerHarness;

namespace nRunnerFilterTest {

using Access = cReplyWorkerThreadTest;

// The last unit is spread over two lines and the XML comment holds a password inside a password.
// Taking password="a" out of password=password="a""b" leaves password="b", so a single pass over
// the line would still let one through. With both gone only the two spaces around them remain,
// which is why the expected comment line has a double space.
QByteArray const HEADER =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Config allowUserList=\"true\" version=\"3\">\n"
    "    <Units>\n"
    "        <Unit nameOrIpAddress=\"Lobby\" password=\"bG9iYnk=\"/>\n"
    "        <Unit nameOrIpAddress=\"Hall\" password=\"aGFsbA==\"/>\n"
    "        <Unit nameOrIpAddress=\"Annex\"\n"
    "              password=\"YW5uZXg=\"/>\n"
    "    <!-- password=password=\"a\"\"b\" -->\n"
    "    </Units>\n";

// What runners get of HEADER while discovery sees Lobby (twice, the later address counting)
// and Annex: the one-line units lose their passwords, the one seen gains its address, the
// unit over two lines only loses its password, and so does a password that taking one out
// would put together.
QByteArray const RUNNER_HEADER =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Config allowUserList=\"true\" version=\"3\">\n"
    "    <Units>\n"
    "        <Unit nameOrIpAddress=\"Lobby\"  unitFinderIpAddress=\"127.0.0.5\" />\n"
    "        <Unit nameOrIpAddress=\"Hall\" />\n"
    "        <Unit nameOrIpAddress=\"Annex\"\n"
    "              />\n"
    "    <!--  -->\n"
    "    </Units>\n";

// Layouts are recorded by their position among the Layout elements, counted from 0: phoneBoth 0,
// deskBob 1, deskAll 2, deskLate 3, tabA 4, tabB 5. The stray Resource line takes no number.
// Inserting or moving a layout here shifts the positions expected from Recorded() in the tests
// below, and the order also decides which layout a desktop gets.
QByteArray const LAYOUTS =
    "    <Layouts>\n"
    "        <Layout name=\"phoneBoth\" phone=\"1\" allUsers=\"1\" allScenes=\"1\"/>\n"
    "        <Resource id=\"9\" data=\"stray\"/>\n"
    "        <Layout name=\"deskBob\" desktop=\"1\" users=\"bob\" allScenes=\"1\">\n"
    "            <Widget kind=\"fader\" imageResourceId=\"3\" knobResourceId=\"1\"/>\n"
    "        </Layout>\n"
    "        <Layout name=\"deskAll\" desktop=\"1\" allUsers=\"1\" allScenes=\"1\">\n"
    "            <Widget kind=\"button\" ResourceId=\"2\" labelResourceId=\"\" pressedResourceId=\"4\" "
    "iconResourceId=\"9\"/>\n"
    "        </Layout>\n"
    "        <Layout name=\"deskLate\" desktop=\"1\" allUsers=\"1\" allScenes=\"1\"/>\n"
    "        <Layout name=\"tabA\" tablet=\"1\" allUsers=\"1\" allScenes=\"1\" orientation=\"1\">\n"
    "            <Widget kind=\"meter\" backResourceId=\"5\"/>\n"
    "        </Layout>\n"
    "        <Layout name=\"tabB\" tablet=\"1\" allUsers=\"1\" allScenes=\"1\" orientation=\"1\"/>\n"
    "    </Layouts>\n";

// The ids are out of order, id 2 stands twice and id 9, which deskAll asks for, has no entry. A
// runner that needs 2 is expected to get only the first of the two lines. This text also closes
// the root, so it has to come last when the file is put together from HEADER, LAYOUTS and
// RESOURCES.
QByteArray const RESOURCES =
    "    <Resources>\n"
    "        <Resource id=\"5\" data=\"five\"/>\n"
    "        <Resource id=\"2\" data=\"two\"/>\n"
    "        <Resource id=\"1\" data=\"one\"/>\n"
    "        <Resource id=\"3\" data=\"three\"/>\n"
    "        <Resource id=\"4\" data=\"four\"/>\n"
    "        <Resource id=\"2\" data=\"two again\"/>\n"
    "    </Resources>\n"
    "</Config>\n";

// Fixture for filtering without the worker's thread: SendRunner is called directly through the
// test access class, and the recording runner object collects what was sent. Discovery is replaced
// by a finder of the fixture's own, so a test decides which units are seen, and in the tests that
// call SeeUnit for none, no address is added to the header.
class RunnerFilter : public cReplyWorkerTestBase
{
protected:
    void SetUp() override
    {
        cReplyWorkerTestBase::SetUp();
        // A new finder for each test, so units seen in one test do not add addresses to another's
        // header.
        mFinder = std::make_unique<cMultiUnitFinder>(nullptr, 0);
        SetConnectionUnitFinder(mFinder.get());
    }
    void TearDown() override
    {
        // The connection code was given a plain pointer, so it is cleared before the finder is
        // destroyed; in the other order it would point at a deleted object for a moment.
        SetConnectionUnitFinder(nullptr);
        mFinder.reset();
        cReplyWorkerTestBase::TearDown();
    }
    // Reports a unit straight to the finder, as if discovery had just seen it. Calling it again
    // with the same name and another address makes the later address the one that runners are
    // sent.
    void SeeUnit(char const* name, char const* address)
    {
        sUnit unit;
        unit.Address = QHostAddress(QString::fromLatin1(address));
        unit.Name = QString::fromLatin1(name);
        unit.FindString = QString::fromLatin1(nDiscovery::PROCESSOR_FIND_STRING);
        mFinder->UnitSeen(unit);
    }
    // The document one runner request gets, built on the test thread.
    sReceivedDocument RunnerDocument(UBYTE device, std::string const& user, std::set<int> const& held = {})
    {
        // The worker is made on first use and then kept, so a selection recorded by one request is
        // still there for the next and for Recorded(). A test that needs a scene set makes the
        // worker itself beforehand.
        if (!mWorker)
            MakeWorker(false);
        // Document() joins the parts the runner has received, so parts from an earlier request
        // have to go first or two documents would run together.
        mRunner->ClearReceived();
        cTWNetMessage reply = ReplyTo(*mRunner);
        Access::SendRunner(*mWorker, reply, device, user, held);
        // The parts have to be delivered to the runner object before they can be read back.
        Pump();
        return Document(*mRunner);
    }
    // Looks up the selection by the runner's handle; the device 0 and the empty user are only
    // fillers, and the lookup still finds what desktop, phone and tablet requests recorded. The
    // worker must exist, so call RunnerDocument first.
    std::list<int> Recorded() { return Access::Recorded(*mWorker, {0, mRunner->GetHandle(), 0, ""}); }

    // Owns the finder; the connection code only borrows it between SetUp and TearDown.
    std::unique_ptr<cMultiUnitFinder> mFinder;
};

// Follows two users through the same file. A desktop takes a single layout, the first that fits
// device, user and scene, and the resource ids named in that layout, less those the runner already
// holds, decide which resource lines follow.
TEST_F(RunnerFilter, DesktopGetsTheFirstMatchingLayoutAndOnlyTheResourcesItLacks)
{
    WriteConfig(HEADER + LAYOUTS + RESOURCES);
    SeeUnit("Lobby", "127.0.0.9");
    SeeUnit("Lobby", "127.0.0.5");
    SeeUnit("Annex", "127.0.0.6");

    // alice: deskBob is not hers, deskAll is, deskLate is never reached. Resource 4 she
    // holds; 9 stands only among the layouts, where resources are not looked for.
    sReceivedDocument const alice = RunnerDocument(DEVICE_DESKTOP, "alice", {4});
    // deskAll names resources 2, 4 and 9 and one empty id. The empty one asks for nothing, 4 is
    // held and 9 is not in the resource list, which leaves 2. The widget line itself is copied
    // unchanged, ids without a resource included. The document ends at the closing tag with no
    // line break after it.
    QByteArray const expectedAlice = RUNNER_HEADER +
        "    <Layouts>\n"
        "        <Layout name=\"deskAll\" desktop=\"1\" allUsers=\"1\" allScenes=\"1\">\n"
        "            <Widget kind=\"button\" ResourceId=\"2\" labelResourceId=\"\" pressedResourceId=\"4\" "
        "iconResourceId=\"9\"/>\n"
        "        </Layout>\n"
        "    </Layouts>\n"
        "    <Resources>\n"
        "        <Resource id=\"2\" data=\"two\"/>\n"
        "    </Resources>\n"
        "</Config>";
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(alice.bytes.toStdString(), expectedAlice.toStdString());
    EXPECT_TRUE(alice.partsInOrder);
    // deskAll is the third Layout element, hence 2; the stray resource before it is not counted.
    EXPECT_EQ(Recorded(), std::list<int>({2}));

    // bob: his own layout first; its resources come in file order, not by id.
    sReceivedDocument const bob = RunnerDocument(DEVICE_DESKTOP, "bob");
    QByteArray const expectedBob = RUNNER_HEADER +
        "    <Layouts>\n"
        "        <Layout name=\"deskBob\" desktop=\"1\" users=\"bob\" allScenes=\"1\">\n"
        "            <Widget kind=\"fader\" imageResourceId=\"3\" knobResourceId=\"1\"/>\n"
        "        </Layout>\n"
        "    </Layouts>\n"
        "    <Resources>\n"
        "        <Resource id=\"1\" data=\"one\"/>\n"
        "        <Resource id=\"3\" data=\"three\"/>\n"
        "    </Resources>\n"
        "</Config>";
    EXPECT_EQ(bob.bytes.toStdString(), expectedBob.toStdString());
    // The later reply to the same runner replaces its recorded selection.
    EXPECT_EQ(Recorded(), std::list<int>({1}));
    // Not even the attribute name may remain, whether from a unit or from the XML comment in the
    // header.
    EXPECT_FALSE(alice.bytes.contains("password") || bob.bytes.contains("password"));
}

// A phone or tablet may need one layout for each orientation, so its scan goes on past the first
// match until orientations 1 and 2 are both covered. A layout without the attribute counts as
// orientation 0, which covers both.
TEST_F(RunnerFilter, PhonesAndTabletsTakeLayoutsUntilBothOrientationsAreCovered)
{
    WriteConfig(HEADER + LAYOUTS + RESOURCES);

    // Orientation 0 covers both at once: the phone's scan stops at its first layout.
    sReceivedDocument const phone = RunnerDocument(DEVICE_PHONE, "alice");
    // Nothing seen by discovery: the units only lose their passwords.
    EXPECT_TRUE(phone.bytes.startsWith(QByteArray(RUNNER_HEADER).replace("  unitFinderIpAddress=\"127.0.0.5\" ", " ")));
    // Only the part from the layouts on is compared, as the header was checked just above.
    // phoneBoth has no widgets and so needs no resources, but the empty resource list is still
    // written.
    EXPECT_EQ(phone.bytes.mid(phone.bytes.indexOf("    <Layouts>")).toStdString(),
              std::string("    <Layouts>\n"
                          "        <Layout name=\"phoneBoth\" phone=\"1\" allUsers=\"1\" allScenes=\"1\"/>\n"
                          "    </Layouts>\n"
                          "    <Resources>\n"
                          "    </Resources>\n"
                          "</Config>"));
    EXPECT_EQ(Recorded(), std::list<int>({0}));

    // Only orientation 1 for tablets: every one is taken and the file's own closing line ends
    // the layouts.
    sReceivedDocument const tablet = RunnerDocument(DEVICE_TABLET, "alice");
    // Cuts off the header, so that this comparison rests only on the layouts and resources.
    QByteArray const tail = tablet.bytes.mid(tablet.bytes.indexOf("    <Layouts>"));
    EXPECT_EQ(tail.toStdString(),
              std::string("    <Layouts>\n"
                          "        <Layout name=\"tabA\" tablet=\"1\" allUsers=\"1\" allScenes=\"1\" orientation=\"1\">\n"
                          "            <Widget kind=\"meter\" backResourceId=\"5\"/>\n"
                          "        </Layout>\n"
                          "        <Layout name=\"tabB\" tablet=\"1\" allUsers=\"1\" allScenes=\"1\" orientation=\"1\"/>\n"
                          "    </Layouts>\n"
                          "    <Resources>\n"
                          "        <Resource id=\"5\" data=\"five\"/>\n"
                          "    </Resources>\n"
                          "</Config>"));
    // Both tablet layouts have orientation 1, so orientation 2 is never covered and the scan runs
    // to the end of the layouts, taking positions 4 and 5.
    EXPECT_EQ(Recorded(), std::list<int>({4, 5}));

    // Orientations 1, 1, 2, 2: the scan stops once the third has covered the second one.
    WriteConfig("<R>\n<Layouts>\n"
                "<Layout n=\"a\" phone=\"1\" allUsers=\"1\" allScenes=\"1\" orientation=\"1\"/>\n"
                "<Layout n=\"b\" phone=\"1\" allUsers=\"1\" allScenes=\"1\" orientation=\"1\"/>\n"
                "<Layout n=\"c\" phone=\"1\" allUsers=\"1\" allScenes=\"1\" orientation=\"2\"/>\n"
                "<Layout n=\"d\" phone=\"1\" allUsers=\"1\" allScenes=\"1\" orientation=\"2\"/>\n"
                "</Layouts>\n</R>\n");
    // The same worker now reads the rewritten file; the earlier one would have given position 0
    // alone. Positions 0 and 1 both have orientation 1, position 2 brings orientation 2 and ends
    // the scan, so position 3 is left out.
    EXPECT_EQ(Access::Matching(*mWorker, {0, 1, DEVICE_PHONE, "x"}), std::list<int>({0, 1, 2}));
    EXPECT_EQ(Access::Matching(*mWorker, {0, 1, DEVICE_DESKTOP, "x"}), std::list<int>());
    // Device number 3 gets no layout, just as the desktop gets none from a file that only has
    // phone layouts.
    EXPECT_EQ(Access::Matching(*mWorker, {0, 1, 3, "x"}), std::list<int>());
}

// One configuration file with the exact bytes a runner must get for it, line breaks and
// indentation included.
struct sDocumentCase
{
    char const* name;
    QByteArray file;
    QByteArray document;   // for a desktop runner "alice"
};

// Pins down which lines are copied from the file and which the server writes. Lines copied keep
// the file's own indentation, while those the server adds for the layouts' end and the resources
// are indented by four spaces, so the expected text shows where each closing line comes from.
TEST_F(RunnerFilter, DocumentShapesForFilesWithoutOrdinaryLayouts)
{
    // When the scan stops at a match, or the file ends inside a block, the server adds the
    // indented closing line for the layouts; when it reaches the file's own closing line, that one
    // is copied. In the NUL case the length 31 is given because the literal would otherwise end at
    // its NUL; the rest of that line, its line break included, is dropped, so the layouts line
    // follows directly.
    std::vector<sDocumentCase> const cases = {
        {"empty layouts element: no layouts, no resources",
         "<R>\n  <Layouts/>\n  <Resources>\n    <Resource id=\"1\"/>\n  </Resources>\n</R>\n",
         "<R>\n  <Layouts/>\n    <Resources>\n    </Resources>\n</R>"},
        {"no layouts line: the whole file is header",
         "<R a=\"1\">\n  <Units>\n  </Units>\n</R>\n",
         "<R a=\"1\">\n  <Units>\n  </Units>\n</R>\n    <Resources>\n    </Resources>\n</R>"},
        {"nothing matches: the layouts lines and an empty resource list",
         "<R>\n<Layouts>\n<Layout phone=\"1\" allUsers=\"1\" allScenes=\"1\"/>\n</Layouts>\n</R>\n",
         "<R>\n<Layouts>\n</Layouts>\n    <Resources>\n    </Resources>\n</R>"},
        {"a block without its closing line runs to the end of the file",
         "<R>\n<Layouts>\n<Layout desktop=\"1\" allUsers=\"1\" allScenes=\"1\">\n<Widget a=\"1\"/>\n",
         "<R>\n<Layouts>\n<Layout desktop=\"1\" allUsers=\"1\" allScenes=\"1\">\n<Widget a=\"1\"/>\n"
         "    </Layouts>\n    <Resources>\n    </Resources>\n</R>"},
        {"a block closed on its opening line takes no further lines",
         "<R>\n<Layouts>\n<Layout desktop=\"1\" allUsers=\"0\" allScenes=\"1\"></Layout>\n"
         "<Layout desktop=\"1\" allUsers=\"1\" allScenes=\"1\"/>\n</Layouts>\n</R>\n",
         "<R>\n<Layouts>\n<Layout desktop=\"1\" allUsers=\"1\" allScenes=\"1\"/>\n"
         "    </Layouts>\n    <Resources>\n    </Resources>\n</R>"},
        {"a prefixed root is closed by its full name",
         "<cc:R xmlns:cc=\"urn:x\">\n<Layouts/>\n</cc:R>\n",
         "<cc:R xmlns:cc=\"urn:x\">\n<Layouts/>\n    <Resources>\n    </Resources>\n</cc:R>"},
        {"a header line ends at its NUL",
         QByteArray("<R>\n<!--a\0b-->\n<Layouts/>\n</R>\n", 31),
         "<R>\n<!--a<Layouts/>\n    <Resources>\n    </Resources>\n</R>"},
    };
    for (sDocumentCase const& c : cases) {
        SCOPED_TRACE(c.name);
        WriteConfig(c.file);
        sReceivedDocument const doc = RunnerDocument(DEVICE_DESKTOP, "alice");
        EXPECT_EQ(doc.bytes.toStdString(), c.document.toStdString());
    }
    // None of these shapes counts as an error, unlike the unreadable root in the next test.
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

// The closing tag is built from the root's name. When the root cannot be read the name stays
// empty, giving "</>", and the problem is logged, but the header and layouts lines are sent all
// the same.
TEST_F(RunnerFilter, UnreadableRootStillSendsTheDocumentWithAnEmptyClosingTag)
{
    WriteConfig("not xml at all\n<Layouts/>\n");
    sReceivedDocument const doc = RunnerDocument(DEVICE_DESKTOP, "alice");
    EXPECT_EQ(doc.bytes.toStdString(), std::string("not xml at all\n<Layouts/>\n    <Resources>\n    </Resources>\n</>"));
    EXPECT_TRUE(mLog.HasError("Problem getting top level tag"));
}

TEST_F(RunnerFilter, MissingFileIsOneEmptyPartAndLeavesNoSelection)
{
    sReceivedDocument const doc = RunnerDocument(DEVICE_DESKTOP, "alice");
    // One part of length 0 rather than no parts: the runner gets an answer even when there is no
    // file.
    EXPECT_EQ(doc.partSizes, std::vector<int>({0}));
    EXPECT_TRUE(doc.partsInOrder);
    EXPECT_EQ(Access::Matching(*mWorker, {0, 1, DEVICE_DESKTOP, "alice"}), std::list<int>());
}

// A file whose desktop document is exactly `size` bytes; the filler sits in a resource so
// that part boundaries fall inside the resource lines as well as the header.
QByteArray FileWithDocumentSize(int size, int headerFiller, QByteArray& document)
{
    // The header's length is set separately, so a caller can choose whether a part boundary falls
    // in the header or further on.
    QByteArray const head = "<R>\n<!--" + QByteArray(headerFiller, 'h') + "-->\n";
    // The widget asks for resource 7, the one that carries the filler; without it that resource
    // would be left out of the document.
    QByteArray const layout = "<Layouts>\n<Layout desktop=\"1\" allUsers=\"1\" allScenes=\"1\">\n"
                              "<Widget aResourceId=\"7\"/>\n</Layout>\n";
    // A desktop's scan ends at its layout, so the server closes the layouts itself.
    QByteArray const layouts = layout + "    </Layouts>\n";
    QByteArray const fixed = head + layouts + "    <Resources>\n" + "    </Resources>\n" + "</R>";
    QByteArray const resourceStart = "<Resource id=\"7\" d=\"";
    QByteArray const resourceEnd = "\"/>\n";
    // What remains once everything else is counted. For size 32000 and a header filler of 10,
    // fixed is 168 bytes and the resource's own text 24, so the filler is 31808. The size must
    // leave room for this: with a negative filler the document would come out longer than asked.
    int const filler = size - fixed.size() - resourceStart.size() - resourceEnd.size();
    QByteArray const resource = resourceStart + QByteArray(filler, 'r') + resourceEnd;
    document = head + layouts + "    <Resources>\n" + resource + "    </Resources>\n" + "</R>";
    // The file has its closing layouts line and its resource lines without indentation, whereas
    // the document has the server's indented ones, so the two differ in length and only the
    // document has the requested size.
    return head + layout + "</Layouts>\n<Resources>\n" + resource + "</Resources>\n</R>\n";
}

// Parts are filled to 32000 bytes without regard to lines. With 100000 bytes and a header filler
// of 40000 the first cut falls inside the header line and the cuts at 64000 and 96000 inside the
// resource line, leaving 4000 bytes for the last part.
TEST_F(RunnerFilter, DocumentIsCutIntoPartsByBytes)
{
    struct sCase { int size; int headerFiller; std::vector<int> parts; };
    std::vector<sCase> const cases = {
        {32000, 10, {32000}},
        {32001, 10, {32000, 1}},
        {32001, 31800, {32000, 1}},   // the cut falls in the resource line's first bytes
        {64000, 100, {32000, 32000}},
        {100000, 40000, {32000, 32000, 32000, 4000}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray document;
        WriteConfig(FileWithDocumentSize(c.size, c.headerFiller, document));
        // Checks the helper's arithmetic first, so that a wrong size stops the test here and is
        // not taken for a fault in the cutting.
        ASSERT_EQ(document.size(), c.size);
        sReceivedDocument const doc = RunnerDocument(DEVICE_DESKTOP, "alice");
        EXPECT_TRUE(doc.partsInOrder);
        EXPECT_EQ(doc.partSizes, c.parts);
        // Compared as a plain truth value, so a mismatch does not print documents of up to 100000
        // bytes.
        EXPECT_TRUE(doc.bytes == document);
    }
}

TEST_F(RunnerFilter, LayoutAttributesDecideDeviceUserAndScene)
{
    cReplyWorkerThread& worker = MakeWorker(false);
    // Scene numbers count from 0 here but from 1 in a layout's scenes list: number 2 is scene 3,
    // so scenes="3" matches and scenes="4" does not.
    Access::SetScene(worker, 2, "Evening");
    struct sCase { char const* layout; UBYTE device; char const* user; bool matches; int orientation; };
    // Device flags are read as numbers, so tablet="2" counts as set and phone="yes" does not. The
    // users list is split at commas without trimming, so "alice, bob" does not hold "bob", and
    // case matters. With allUsers="0" the users list still decides. A layout naming neither scenes
    // nor allScenes fits no scene. Quotes written as &quot; are decoded before the name pattern is
    // read, and an orientation that is not a number becomes 0.
    std::vector<sCase> const cases = {
        {R"(<Layout desktop="1" users="alice,bob" allScenes="1"/>)", DEVICE_DESKTOP, "bob", true, 0},
        {R"(<Layout desktop="1" users="alice, bob" allScenes="1"/>)", DEVICE_DESKTOP, "bob", false, 0},
        {R"(<Layout desktop="1" users="alice,bob" allScenes="1"/>)", DEVICE_DESKTOP, "Bob", false, 0},
        {R"(<Layout desktop="1" allUsers="1" allScenes="1"/>)", DEVICE_DESKTOP, "anyone", true, 0},
        {R"(<Layout desktop="1" allUsers="true" allScenes="1"/>)", DEVICE_DESKTOP, "anyone", false, 0},
        {R"(<Layout desktop="1" allUsers="0" users="carol" allScenes="1"/>)", DEVICE_DESKTOP, "carol", true, 0},
        {R"(<Layout allUsers="1" allScenes="1"/>)", DEVICE_DESKTOP, "a", false, 0},
        {R"(<Layout desktop="1" allUsers="1"/>)", DEVICE_DESKTOP, "a", false, 0},
        {R"(<Layout desktop="0" phone="1" allUsers="1" allScenes="1" orientation="2"/>)", DEVICE_PHONE, "a", true, 2},
        {R"(<Layout phone="1" desktop="0" allUsers="1" allScenes="1"/>)", DEVICE_DESKTOP, "a", false, 0},
        {R"(<Layout phone="yes" allUsers="1" allScenes="1"/>)", DEVICE_PHONE, "a", false, 0},
        {R"(<Layout tablet="2" allUsers="1" allScenes="1" orientation="x"/>)", DEVICE_TABLET, "a", true, 0},
        {R"(<Layout tablet="1" allUsers="1" allScenes="1"/>)", 3, "a", false, 0},
        {R"(<Layout desktop="1" allUsers="1" scenes="3"/>)", DEVICE_DESKTOP, "a", true, 0},
        {R"(<Layout desktop="1" allUsers="1" scenes="&quot;Even*&quot;"/>)", DEVICE_DESKTOP, "a", true, 0},
        {R"(<Layout desktop="1" allUsers="1" scenes="4" allScenes="0"/>)", DEVICE_DESKTOP, "a", false, 0},
        // Only the layout's own element counts, not a widget's attributes.
        {"<Layout desktop=\"1\">\n<Widget allUsers=\"1\" allScenes=\"1\"/>\n</Layout>\n", DEVICE_DESKTOP, "a", false, 0},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.layout);
        // Set anew for every case, so an orientation of 2 from one layout cannot show up in the
        // next.
        int orientation = 0;
        EXPECT_EQ(Access::LayoutMatches(worker, c.layout, c.device, c.user, orientation), c.matches);
        EXPECT_EQ(orientation, c.orientation);
    }
}

TEST_F(RunnerFilter, SceneListsMatchNumbersRangesAndNamePatterns)
{
    cReplyWorkerThread& worker = MakeWorker(false);
    // The number is the scene as the worker holds it, counted from 0, so "1" in a list means
    // number 0.
    struct sCase { char const* scenes; UWORD number; char const* name; bool matches; };
    // Spaces around a number are ignored: " 7 " matches number 6. Names need quotes, so a bare abc
    // matches nothing, not even a scene called abc. In a pattern * also stands for no characters,
    // ? for one, [AB] for either letter, and case matters. One fitting entry is enough, as in 12,
    // "Night". The number 0xFFFF is not treated as scene 65536, though adding one would give that.
    std::vector<sCase> const cases = {
        {"1,3-5", 0, "", true},
        {"1,3-5", 1, "", false},
        {"1,3-5", 2, "", true},
        {"1,3-5", 3, "", true},
        {"1,3-5", 4, "", false},
        {" 7 ", 6, "", true},
        {"7", 7, "", false},
        {"\"Morning*\"", 0, "Morning", true},
        {"\"Morning*\"", 0, "Morning show", true},
        {"\"Morning*\"", 0, "morning", false},
        {"\"Eve?ing\", 40", 3, "Evening", true},
        {"\"[AB]*\"", 3, "Bright", true},
        {"\"[AB]*\"", 3, "Cloud", false},
        {"12, \"Night\"", 7, "Night", true},
        // No scene recalled yet: a name pattern may match the empty name, no number does.
        {"\"*\"", 0xFFFF, "", true},
        {"1", 0xFFFF, "", false},
        {"65536", 0xFFFF, "", false},
        {"1-70000", 0xFFFF, "", false},
        // A number too long for an int stands for no scene.
        {"99999999999", 0, "", false},
        {"1-99999999999", 0, "", false},
        {"abc", 0, "abc", false},
        {"", 0, "", false},
    };
    for (sCase const& c : cases) {
        // The same list appears with several scenes, so the trace needs the number and name as
        // well to tell the cases apart.
        SCOPED_TRACE(std::string(c.scenes) + " @" + std::to_string(c.number) + " " + c.name);
        EXPECT_EQ(Access::SceneIn(worker, c.scenes, c.number, c.name), c.matches);
    }
}

TEST_F(RunnerFilter, ResourceIdsComeFromWidgetLinesAndOnlyAsNumbers)
{
    cReplyWorkerThread& worker = MakeWorker(false);
    // The first widget line gives 12 and 3, the latter from an attribute with no prefix before
    // ResourceId. Its empty id is skipped, and so is 99999999999, which does not fit an int. The 7
    // stands on a Label line and is not collected.
    QByteArray const layout =
        "<Layout desktop=\"1\">\n"
        "  <Widget imageResourceId=\"12\" emptyResourceId=\"\" hugeResourceId=\"99999999999\" ResourceId=\"3\">\n"
        "  <Label textResourceId=\"7\"/>\n"
        "  <Widget kind=\"x\" resourceId=\"0012\"/>\n"
        "</Layout>\n";
    EXPECT_EQ(Access::ResourceIds(worker, layout), std::set<int>({3, 12}));
}

// These readers take an open device and need neither worker nor fixture, so the files are given as
// buffers in memory.
TEST(ConfigFileFormat, ServerReadersOfTheRootAndTheUnits)
{
    struct sCase { char const* file; bool allow; char const* unit; bool found; char const* password; };
    // Only the exact text "true" allows the user list. A unit counts only inside Units, so the one
    // under Other is passed over, and names must match in case. The first unit with the name
    // decides: if its password is empty the answer is not found, even when a later unit of the
    // same name has one.
    std::vector<sCase> const cases = {
        {"<R allowUserList=\"true\"/>", true, "x", false, ""},
        {"<R allowUserList=\"True\"/>", false, "x", false, ""},
        {"<R allowUserList=\"1\"/>", false, "x", false, ""},
        {"<R/>", false, "x", false, ""},
        {"<R><Other><Unit nameOrIpAddress=\"A\" password=\"no\"/></Other>"
         "<Units><Thing/><Unit nameOrIpAddress=\"A\"\n password=\"cGFzcw==\"/></Units></R>",
         false, "A", true, "cGFzcw=="},
        {"<R><Units><Unit nameOrIpAddress=\"A\" password=\"\"/><Unit nameOrIpAddress=\"A\" password=\"x\"/>"
         "</Units></R>", false, "A", false, ""},
        {"<R><Units><Unit nameOrIpAddress=\"a\" password=\"x\"/></Units></R>", false, "A", false, ""},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.file);
        QByteArray bytes(c.file);
        // The buffer works on the byte array itself, not on a copy, so the array has to outlive
        // it.
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_EQ(ConfigFileFormat::ReadAllowUserList(buffer), c.allow);
        // The first reader has moved the position, so the second must start again from the
        // beginning.
        buffer.seek(0);
        // Starts empty for every case, and the comparison below also checks that it stays empty
        // when no password is found.
        std::string password;
        EXPECT_EQ(ConfigFileFormat::FindUnitPassword(buffer, c.unit, password), c.found);
        EXPECT_EQ(password, c.password);
    }

    // Capturing starts only now, so the error looked for below comes from the empty input and not
    // from the cases above.
    cLogCapture log;
    QByteArray empty;
    QBuffer buffer(&empty);
    buffer.open(QIODevice::ReadOnly);
    // Empty input has no root element: the answer is the restrictive one, no user list, and the
    // failed read is logged.
    EXPECT_FALSE(ConfigFileFormat::ReadAllowUserList(buffer));
    EXPECT_TRUE(log.HasError("Error reading start element - found"));
}

} // namespace nRunnerFilterTest
