// The stereo image of an input pair on the input processor of a recording FDSP driver: the
// direct, cross and side gain tables against the pan law computed here, each mode's words
// on both sides of a pair, widths above 100 and unknown modes, a mono input, a pairing
// change, status, restart over the same store, and the intermediate that gives the pages
// one width and one mode for both sides.
#include "ChannelBlockFixture.h"

#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Processing/StereoImage.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/ValueConversions.h"

#include <cmath>

namespace test_stereo_image {

using namespace nChannelBlockTest;

namespace {

constexpr UBYTE LEFT = 2;   // the pair of inputs 3 and 4
constexpr UBYTE RIGHT = 3;
constexpr ULONG LOW_BITS = 0xF;

// The word of a gain, or of its inverse ("-x").
ULONG W(SWORD gain, bool invert = false) { return ULONG(COEFF_LOOKUP.GetCoeffS3d24(gain, invert)) & ~LOW_BITS; }

UWORD DirectAddress(UBYTE channel) { return cFPGAInputProc::GetChannelBaseAddress(channel); }
UWORD CrossAddress(UBYTE channel) { return UWORD(DirectAddress(channel) + 1); }

char const* Name(UBYTE channel) { return channel == LEFT ? "Stereo Image Input Channel 03" : "Stereo Image Input Channel 04"; }

// The pan law: at width w the angle is (100 - w) x 0.45 degrees; direct cos^2, cross sin^2
// (in 1/256 dB, truncated toward zero); the side gain runs from -72 dB at width 1 to 0 dB.
SWORD ReferenceDirect(int w)
{
    double const theta = (100 - w) * 0.45 * M_PI / 180.0;
    return SWORD(std::trunc(256.0 * 20.0 * std::log10(std::pow(std::cos(theta), 2))));
}
SWORD ReferenceCross(int w)
{
    if (w == 100)
        return GAIN_OFF;
    double const theta = (100 - w) * 0.45 * M_PI / 180.0;
    return SWORD(std::trunc(256.0 * 20.0 * std::log10(std::pow(std::sin(theta), 2))));
}
SWORD ReferenceSide(int w) { return w == 0 ? GAIN_OFF : SWORD(std::trunc(-18432.0 * (100 - w) / 99.0)); }

class StereoImageTest : public cChannelBlockFixture
{
protected:
    std::unique_ptr<cStereoImageDriver> NewImage(UBYTE channel, bool stereo = true)
    {
        return std::make_unique<cStereoImageDriver>(Name(channel), channel % 2 == 0, mStore.get(), channel,
                                                    mInputProcessor.get(), DirectAddress(channel),
                                                    CrossAddress(channel), stereo);
    }
};

} // namespace

TEST_F(StereoImageTest, GainTablesFollowThePanLaw)
{
    for (int w = 0; w <= 100; ++w) {
        EXPECT_EQ(cStereoImageDriver::DirectGain(UWORD(w)), ReferenceDirect(w)) << w;
        EXPECT_EQ(cStereoImageDriver::CrossGain(UWORD(w)), ReferenceCross(w)) << w;
        EXPECT_EQ(cStereoImageDriver::SideGain(UWORD(w)), ReferenceSide(w)) << w;
    }
    struct sPoint {
        int width;
        SWORD direct, cross, side;
    } const points[] = {
        {0, -1541, -1541, GAIN_OFF}, {1, -1506, -1576, -18432}, {50, -352, -4271, -9309},
        {99, 0, -21554, -186},       {100, 0, GAIN_OFF, 0},
    };
    for (sPoint const& p : points) {
        EXPECT_EQ(cStereoImageDriver::DirectGain(UWORD(p.width)), p.direct) << p.width;
        EXPECT_EQ(cStereoImageDriver::CrossGain(UWORD(p.width)), p.cross) << p.width;
        EXPECT_EQ(cStereoImageDriver::SideGain(UWORD(p.width)), p.side) << p.width;
    }
}

// Each row: width and mode set on both sides of a pair; the direct and cross words each
// side writes, from the mode table ("-x" the inverted coefficient of x).
TEST_F(StereoImageTest, ModeWordsOnBothSides)
{
    auto left = NewImage(LEFT);
    auto right = NewImage(RIGHT);
    SWORD const d50 = ReferenceDirect(50), c50 = ReferenceCross(50), s50 = ReferenceSide(50);
    struct sSide {
        ULONG direct, cross;
    };
    struct sCase {
        char const* what;
        UWORD width;
        UBYTE mode;
        sSide left, right;
    } const cases[] = {
        {"width 100, L / R: direct 0 dB, cross off", 100, 0, {W(0), 0}, {W(0), 0}},
        {"width 0, L / R: -6.02 dB on both paths", 0, 0, {W(-1541), W(-1541)}, {W(-1541), W(-1541)}},
        {"L / R", 50, 0, {W(d50), W(c50)}, {W(d50), W(c50)}},
        {"R / L", 50, 1, {W(c50), W(d50)}, {W(c50), W(d50)}},
        {"L -Pol / R: the left input inverted in both outputs", 50, 2, {W(d50, true), W(c50)},
         {W(d50), W(c50, true)}},
        {"R -Pol / L", 50, 3, {W(c50), W(d50, true)}, {W(c50, true), W(d50)}},
        {"Mono", 50, 4, {W(-1541), W(-1541)}, {W(-1541), W(-1541)}},
        {"L / L", 50, 5, {W(0), 0}, {0, W(0)}},
        {"R / R", 50, 6, {0, W(0)}, {W(0), 0}},
        {"M / S", 50, 7, {W(0), W(s50)}, {W(s50, true), W(0)}},
        {"M / S at width 0: no side", 0, 7, {W(0), 0}, {0, W(0)}},
        {"M / S at width 100: side 0 dB", 100, 7, {W(0), W(0)}, {W(0, true), W(0)}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Through the page-side messages of each side's object.
        for (cStereoImageDriver* driver : {left.get(), right.get()}) {
            Send(*driver->GetStereoImage(), PARAMETER_BASE + cStereoImage::MODE, Bytes({c.mode}));
            Send(*driver->GetStereoImage(), PARAMETER_BASE + cStereoImage::WIDTH, Word(c.width));
        }
        auto held = [&](UWORD address) { return mFDSP.Latest(FDSP_INPUT_PROCESSOR, address); };
        EXPECT_EQ(held(DirectAddress(LEFT)), c.left.direct);
        EXPECT_EQ(held(CrossAddress(LEFT)), c.left.cross);
        EXPECT_EQ(held(DirectAddress(RIGHT)), c.right.direct);
        EXPECT_EQ(held(CrossAddress(RIGHT)), c.right.cross);
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("|").toStdString();
}

// A width above 100 is used as 100 and logged, but kept and reported as it came; a mode
// above 7 writes 0 on both paths and is logged. A mono input writes direct 0 dB and cross
// off whatever its width and mode.
TEST_F(StereoImageTest, OutOfRangeWidthAndModeAndMonoInputs)
{
    auto left = NewImage(LEFT);
    cStereoImage& image = *left->GetStereoImage();
    InputWritten();
    Send(image, PARAMETER_BASE + cStereoImage::WIDTH, Word(150));
    EXPECT_EQ(InputWritten(), (tWrites{{DirectAddress(LEFT), W(0)}, {CrossAddress(LEFT), 0}}));
    EXPECT_TRUE(mLog.HasError("Width is 150, max allowed is 100"));
    EXPECT_EQ(image.GetWidth(), 150);
    Send(image, M_ALL_GET_CURRENT_STORE);
    EXPECT_EQ(Reply(*mPage), (std::pair<UWORD, std::string>{M_REPLY_OK, "01009600"}));
    Link(image.GetName(), cStereoImage::WIDTH, "Other Page", 0);
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, "0096"}}));

    Send(image, PARAMETER_BASE + cStereoImage::MODE, Bytes({8}));
    EXPECT_EQ(InputWritten(), (tWrites{{DirectAddress(LEFT), 0}, {CrossAddress(LEFT), 0}}));
    EXPECT_TRUE(mLog.HasError("Invalid stereo image mode 8"));

    auto mono = NewImage(5, false);
    EXPECT_EQ(InputWritten(), (tWrites{{DirectAddress(5), W(0)}, {CrossAddress(5), 0}}));
    for (int mode : {1, 4, 7, 200}) {
        Send(*mono->GetStereoImage(), PARAMETER_BASE + cStereoImage::MODE, Bytes({mode}));
        Send(*mono->GetStereoImage(), PARAMETER_BASE + cStereoImage::WIDTH, Word(20));
        EXPECT_EQ(InputWritten(), (tWrites{{DirectAddress(5), W(0)}, {CrossAddress(5), 0},
                                           {DirectAddress(5), W(0)}, {CrossAddress(5), 0}}))
            << mode;
    }
}

// Pairing changes start the image from width 100 and mode 0, written and sent; the same
// pairing again does nothing. Defaults (12) and the chain's reset do the same.
TEST_F(StereoImageTest, PairingChangesAndDefaults)
{
    auto left = NewImage(LEFT);
    cStereoImage& image = *left->GetStereoImage();
    Send(image, PARAMETER_BASE + cStereoImage::WIDTH, Word(30));
    Send(image, PARAMETER_BASE + cStereoImage::MODE, Bytes({3}));
    Link(image.GetName(), cStereoImage::WIDTH, "Other Page", 0, false);
    Link(image.GetName(), cStereoImage::MODE, "Other Page", 1, false);
    InputWritten();

    left->SetStereo(false);
    Pump();
    EXPECT_EQ(image.GetWidth(), 100);
    EXPECT_EQ(image.GetMode(), 0);
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, "0064"}, {PARAMETER_BASE + 1, "00"}}));
    EXPECT_EQ(InputWritten(), (tWrites{{DirectAddress(LEFT), W(0)}, {CrossAddress(LEFT), 0}}));
    mOther->ClearReceived();
    left->SetStereo(false);
    Pump();
    EXPECT_TRUE(Announced(*mOther).empty());
    EXPECT_TRUE(InputWritten().empty());

    left->SetStereo(true);
    Send(image, PARAMETER_BASE + cStereoImage::WIDTH, Word(0));
    InputWritten();
    Send(image, M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_EQ(image.GetWidth(), 100);
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, "0064"}, {PARAMETER_BASE + 1, "00"}}));
    EXPECT_EQ(InputWritten(), (tWrites{{DirectAddress(LEFT), W(0)}, {CrossAddress(LEFT), 0}}));
    Send(image, PARAMETER_BASE + cStereoImage::WIDTH, Word(0));
    left->Reset();
    Pump();
    EXPECT_EQ(image.GetWidth(), 100);
}

// Status version 1; another version or a short record changes nothing; an identical one
// writes and sends nothing; 14 waits while the recall filter is set. A restart finds width
// and mode and writes them.
TEST_F(StereoImageTest, StatusAndRestart)
{
    {
        auto left = NewImage(LEFT);
        cStereoImage& image = *left->GetStereoImage();
        EXPECT_FALSE(image.Cells().WereValid());
        EXPECT_EQ(ReadCellWord(image.Cells().StartSentinelCell()), cStereoImage::SENTINEL_BEGINNING);
        EXPECT_EQ(ReadCellWord(image.Cells().EndSentinelCell()), cStereoImage::SENTINEL_END);
        EXPECT_FALSE(image.GetRecallFilter());
        Link(image.GetName(), cStereoImage::WIDTH, "Other Page", 0, false);
        Link(image.GetName(), cStereoImage::MODE, "Other Page", 1, false);
        InputWritten();
        Send(image, M_ALL_SET_CURRENT_STORE, Bytes({1, 0, 50, 2}));
        EXPECT_EQ(InputWritten(), (tWrites{{DirectAddress(LEFT), W(ReferenceDirect(50), true)},
                                           {CrossAddress(LEFT), W(ReferenceCross(50))}}));
        EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, "0032"}, {PARAMETER_BASE + 1, "02"}}));
        for (QByteArray const& bad :
             {Bytes({1, 0, 50, 2}), Bytes({2, 0, 60, 1}), Bytes({0, 0, 60, 1}), Bytes({1, 0, 60}), QByteArray()}) {
            Send(image, M_ALL_SET_CURRENT_STORE, bad);
            EXPECT_EQ(image.GetWidth(), 50) << bad.toHex().toStdString();
            EXPECT_EQ(image.GetMode(), 2);
            EXPECT_TRUE(Announced(*mOther).empty());
            EXPECT_TRUE(InputWritten().empty());
        }
        EXPECT_TRUE(mLog.HasError("Invalid version 2"));
        left->SetRecallFilter(true);
        Send(image, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0, 70, 1}));
        EXPECT_EQ(image.GetWidth(), 50);
        left->SetRecallFilter(false);
        Send(image, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0, 70, 1}));
        EXPECT_EQ(image.GetWidth(), 70);
        EXPECT_EQ(image.GetMode(), 1);
    }
    OpenStore();
    InputWritten();
    auto left = NewImage(LEFT);
    EXPECT_TRUE(left->GetStereoImage()->Cells().WereValid());
    EXPECT_EQ(left->GetStereoImage()->GetWidth(), 70);
    EXPECT_EQ(left->GetStereoImage()->GetMode(), 1);
    EXPECT_EQ(InputWritten(), (tWrites{{DirectAddress(LEFT), W(ReferenceCross(70))},
                                       {CrossAddress(LEFT), W(ReferenceDirect(70))}}));
}

// The intermediate of a pair: on linking it takes the left side's width and mode and the
// right side follows; the page's width and mode reach both sides; a left-side change reaches
// the pages and the right side; a right side that differs is sent the intermediate's value
// back; nobody syncs to the side parameters.
TEST_F(StereoImageTest, IntermediateGivesBothSidesOneWidthAndMode)
{
    auto left = NewImage(LEFT);
    auto right = NewImage(RIGHT);
    cStereoImage& leftImage = *left->GetStereoImage();
    cStereoImage& rightImage = *right->GetStereoImage();
    Send(leftImage, PARAMETER_BASE + cStereoImage::WIDTH, Word(60));
    Send(rightImage, PARAMETER_BASE + cStereoImage::WIDTH, Word(40));
    Send(rightImage, PARAMETER_BASE + cStereoImage::MODE, Bytes({5}));
    cStereoImageIntermediate pair("Stereo Image Input Channel 03 - Intermediate", LEFT);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(pair.GetWidth(), 60);
    EXPECT_EQ(pair.GetMode(), 0);
    EXPECT_EQ(rightImage.GetWidth(), 60);
    EXPECT_EQ(rightImage.GetMode(), 0);

    Link(pair.GetName(), cStereoImageIntermediate::WIDTH, "Page", 1);
    Link(pair.GetName(), cStereoImageIntermediate::MODE, "Page", 2);
    Link(pair.GetName(), cStereoImageIntermediate::WIDTH, "Other Page", 1);
    Link(pair.GetName(), cStereoImageIntermediate::MODE, "Other Page", 2);
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 1, "003c"}, {PARAMETER_BASE + 2, "00"}}));

    Send(pair, PARAMETER_BASE + cStereoImageIntermediate::WIDTH, Word(20));
    EXPECT_EQ(leftImage.GetWidth(), 20);
    EXPECT_EQ(rightImage.GetWidth(), 20);
    EXPECT_TRUE(Announced(*mPage).empty());
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 1, "0014"}}));
    Send(pair, PARAMETER_BASE + cStereoImageIntermediate::MODE, Bytes({7}));
    EXPECT_EQ(leftImage.GetMode(), 7);
    EXPECT_EQ(rightImage.GetMode(), 7);

    // A scene recall on the left side.
    Send(leftImage, M_ALL_SET_CURRENT_STORE, Bytes({1, 0, 90, 1}));
    EXPECT_EQ(pair.GetWidth(), 90);
    EXPECT_EQ(rightImage.GetWidth(), 90);
    EXPECT_EQ(rightImage.GetMode(), 1);
    EXPECT_EQ(Announced(*mPage), (tAnnounced{{PARAMETER_BASE + 1, "005a"}, {PARAMETER_BASE + 2, "01"}}));

    // The right side on its own goes back to the pair's values.
    Send(rightImage, PARAMETER_BASE + cStereoImage::WIDTH, Word(10));
    EXPECT_EQ(rightImage.GetWidth(), 90);
    Send(rightImage, M_ALL_SET_CURRENT_STORE, Bytes({1, 0, 10, 6}));
    EXPECT_EQ(rightImage.GetWidth(), 90);
    EXPECT_EQ(rightImage.GetMode(), 1);
    EXPECT_TRUE(Announced(*mPage).empty());
    EXPECT_EQ(leftImage.GetWidth(), 90);

    mLog.Clear();
    Link(pair.GetName(), cStereoImageIntermediate::LEFT_WIDTH, "Page", 3);
    EXPECT_TRUE(mLog.HasError("No one should sync to this parameter"));
    EXPECT_TRUE(Announced(*mPage).empty());
    Send(pair, PARAMETER_BASE + 0, Word(1));
    EXPECT_TRUE(mLog.HasError("Unknown Method"));
}

}  // namespace test_stereo_image
