#pragma once
// What the EQ and crossover tests share: a registry with message delivery driven by the test,
// a store on a temporary file that a test can open again (a restart), the mix processor over
// the recording FDSP driver, a page and a controller to link and send from, and the word
// helpers: record bytes, the DSP words of a biquad as the writer leaves them, and reference
// designs worked out here from the analog prototypes through the bilinear transform.
#include "RecordingMixerEngine.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"

#include <QTemporaryDir>

#include <cmath>
#include <complex>
#include <memory>

namespace nEqTest {

constexpr double PI = 3.14159265358979323846;
constexpr double FS = 96000.0;
constexpr double T = 1.0 / 96000.0;
constexpr qint64 STORE_SIZE = 0x100000;

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

inline QByteArray Word(UWORD w) { return Bytes({w >> 8, w & 0xFF}); }

inline QByteArray Long(ULONG v) { return Word(UWORD(v >> 16)) + Word(UWORD(v & 0xFFFF)); }

inline UWORD WordAt(QByteArray const& b, int at) { return UWORD((UBYTE(b[at]) << 8) | UBYTE(b[at + 1])); }

inline SLONG LongAt(QByteArray const& b, int at) { return SLONG((ULONG(WordAt(b, at)) << 16) | WordAt(b, at + 2)); }

// A section's words in the order b0, b1, b2, a1, a2.
struct sWords {
    SLONG w[5];
    bool operator==(sWords const& o) const
    {
        for (int k = 0; k < 5; ++k)
            if (w[k] != o.w[k])
                return false;
        return true;
    }
    bool operator!=(sWords const& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, sWords const& s)
{
    return out << '{' << s.w[0] << ", " << s.w[1] << ", " << s.w[2] << ", " << s.w[3] << ", " << s.w[4] << '}';
}

inline SLONG WordOf(double c) { return SLONG(std::trunc(c * 268435456.0)) + 8; }

inline sWords WordsOf(sBiquadCoeffs const& c)
{
    return {{WordOf(c.b0), WordOf(c.b1), WordOf(c.b2), WordOf(c.a1), WordOf(c.a2)}};
}

inline sWords WordsOf(sBiquadWords const& w) { return {{w.b0, w.b1, w.b2, w.a1, w.a2}}; }

// The five words of a band record or status entry, from offset at.
inline sWords WordsAt(QByteArray const& b, int at)
{
    return {{LongAt(b, at), LongAt(b, at + 4), LongAt(b, at + 8), LongAt(b, at + 12), LongAt(b, at + 16)}};
}

// Two word sets equal within n (the reference designs round in their own order).
inline bool Near(sWords const& a, sWords const& b, SLONG n = 2)
{
    for (int k = 0; k < 5; ++k)
        if (std::abs(a.w[k] - b.w[k]) > n)
            return false;
    return true;
}

// |H| in dB at f of the section given by its words.
inline double MagnitudeDb(sWords const& s, double f)
{
    double c[5];
    for (int k = 0; k < 5; ++k)
        c[k] = (s.w[k] - 8) / 268435456.0;
    std::complex<double> const z1 = std::polar(1.0, -2.0 * PI * f / FS);
    std::complex<double> const z2 = z1 * z1;
    return 20.0 * std::log10(std::abs((c[0] + c[1] * z1 + c[2] * z2) / (1.0 - c[3] * z1 - c[4] * z2)));
}

// Reference designs: H(s) = (n2 s^2 + n1 s + n0) / (d2 s^2 + d1 s + d0), s = K (1 - z^-1)/(1 + z^-1).
inline sBiquadCoeffs Bilinear(double K, double n2, double n1, double n0, double d2, double d1, double d0)
{
    double const D = d2 * K * K + d1 * K + d0;
    sBiquadCoeffs c;
    c.b0 = (n2 * K * K + n1 * K + n0) / D;
    c.b1 = (2.0 * n0 - 2.0 * n2 * K * K) / D;
    c.b2 = (n2 * K * K - n1 * K + n0) / D;
    c.a1 = -(2.0 * d0 - 2.0 * d2 * K * K) / D;
    c.a2 = -(d2 * K * K - d1 * K + d0) / D;
    return c;
}

inline double Prewarp(double f) { return 2.0 * PI * f / std::tan(PI * f * T); }

// Peaking bell; constantQ puts a boost only in the numerator and a cut only in the denominator.
inline sBiquadCoeffs RefBell(double G, double f, double Q, bool constantQ)
{
    double const V = std::pow(10.0, G / 20.0);
    double const w = 2.0 * PI * f;
    double const B = w * std::tan(PI * f * T) / (f * Q * PI * T) / (constantQ ? 1.0 : 0.3023944391);
    if (constantQ)
        return Bilinear(Prewarp(f), 1.0, V >= 1.0 ? V * B : B, w * w, 1.0, V >= 1.0 ? B : B / V, w * w);
    double const k = (V - 1.0) / (V + 1.0);
    return Bilinear(Prewarp(f), 1.0, (1.0 + k) * B, w * w, 1.0, (1.0 - k) * B, w * w);
}

// Second-order low- and high-pass with quality factor Q, cut-off prewarped to f.
inline sBiquadCoeffs RefPass(bool high, double f, double Q)
{
    double const wc = 2.0 * FS * std::tan(PI * f * T);
    double const K = 2.0 * FS;
    return high ? Bilinear(K, 1.0, 0.0, 0.0, 1.0, wc / Q, wc * wc) : Bilinear(K, 0.0, 0.0, wc * wc, 1.0, wc / Q, wc * wc);
}

// First-order RC sections.
inline sBiquadCoeffs RefRC(bool high, double f)
{
    double const wc = 2.0 * FS * std::tan(PI * f * T);
    double const K = 2.0 * FS;
    double const D = K + wc;
    sBiquadCoeffs c;
    c.b0 = high ? K / D : wc / D;
    c.b1 = high ? -K / D : wc / D;
    c.a1 = -(wc - K) / D;
    return c;
}

// First-order shelves of the unit: LF (s + 2 pi p w)/(s + 2 pi q w), HF (p s + m)/(q s + m).
inline sBiquadCoeffs RefShelf(bool high, double G, double f)
{
    double const V = std::pow(10.0, G / 20.0);
    double const w = 2.0 * PI * f;
    double const K = Prewarp(f);
    double const p = V / (V + 1.0);
    double const q = 1.0 / (V + 1.0);
    sBiquadCoeffs c;
    if (high) {
        double const m = 0.159 * w;
        double const D = m + q * K;
        c.b0 = (m + p * K) / D;
        c.b1 = (m - p * K) / D;
        c.a1 = -(m - q * K) / D;
    } else {
        double const D = K + 2.0 * PI * q * w;
        c.b0 = (K + 2.0 * PI * p * w) / D;
        c.b1 = (2.0 * PI * p * w - K) / D;
        c.a1 = -(2.0 * PI * q * w - K) / D;
    }
    return c;
}

// The notch: zeros on the unit circle at f, poles at radius r.
inline sBiquadCoeffs RefNotch(double f, double r)
{
    double const c0 = std::cos(2.0 * PI * f * T);
    sBiquadCoeffs c;
    c.b0 = 1.0;
    c.b1 = -2.0 * c0;
    c.b2 = 1.0;
    c.a1 = 2.0 * r * c0;
    c.a2 = -r * r;
    return c;
}

inline double Hz(UWORD word) { return 4.0 * std::pow(2.0, word / 4608.0); }

} // namespace nEqTest

class cEqFixture : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        mPath = mDir.filePath("nv.bin");
        OpenStore();
        mPage = std::make_unique<cRecordingNetObject>("EQ Page", 80);
        mController = std::make_unique<cRecordingNetObject>("EQ Controller", 0);
        mMix = std::make_unique<cFPGAMixProcBrindlet>(&mDriver);
        mDriver.mCommands.clear();
    }
    void TearDown() override
    {
        mMix.reset();
        mController.reset();
        mPage.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    // A new manager on the same file: what a restart of the unit finds.
    void OpenStore()
    {
        mStore.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mPath, nEqTest::STORE_SIZE, false, true);
        ASSERT_TRUE(mStore->IsValid());
    }
    void Link(char const* source, UWORD sourceMethod, UWORD pageMethod, bool sync = true)
    {
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(source, sourceMethod, "EQ Page", pageMethod, sync), false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Sends from the controller (or the page, so that the echo skips it).
    void Send(cNetObject const& to, UWORD method, QByteArray const& data, cRecordingNetObject* from = nullptr)
    {
        (from ? from : mController.get())->Send(LOCAL_CONNECTION_ID, to.GetHandle(), method, data);
        Pump();
    }
    QByteArray LastTo(cRecordingNetObject& object, UWORD method)
    {
        auto const r = object.ReceivedWithMethod(method);
        return r.isEmpty() ? QByteArray() : r.last().data;
    }
    QByteArray Status(cNetObject const& object)
    {
        mController->ClearReceived();
        Send(object, M_ALL_GET_CURRENT_STORE, QByteArray());
        return LastTo(*mController, M_REPLY_OK);
    }
    // The biquad at an address of the mix processor as written, in the order b0, b1, b2, a1,
    // a2 (the writer takes b2, b1, b0, a2, a1, clears the low four bits and sets bit 0 of b2).
    nEqTest::sWords Written(UWORD address) const
    {
        auto at = [&](int k) { return SLONG(mDriver.Latest(FDSP_MIX_PROCESSOR, UWORD(address + k))); };
        return {{at(2), at(1), at(0), at(4), at(3)}};
    }
    // What the writer makes of a section's words.
    static nEqTest::sWords AsWritten(nEqTest::sWords s)
    {
        for (SLONG& w : s.w)
            w = SLONG(ULONG(w) & ~0xFu);
        s.w[2] |= 1;
        return s;
    }
    // Writes since the last clear to the mix processor at the addresses from..from + n - 1.
    int WritesTo(UWORD from, int n) const
    {
        int count = 0;
        for (auto const& c : mDriver.mCommands)
            if (c.mProcessor == FDSP_MIX_PROCESSOR && c.mAddress >= from && c.mAddress < from + n)
                ++count;
        return count;
    }

    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mController;
    cRecordingFDSPDriver mDriver;
    std::unique_ptr<cFPGAMixProcBrindlet> mMix;
};
