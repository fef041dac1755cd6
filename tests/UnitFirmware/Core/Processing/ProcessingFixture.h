#pragma once
// What the processing-block tests share: a store on a file of the test's own (so that a
// second object on the same file is what a restart finds), an input processor over an FDSP
// driver that keeps every DSP command, recording objects to link to, and filter responses
// and reference designs worked out from the coefficient words.
#include "RecordingMixerEngine.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace nProcessingTest {

constexpr double PI = 3.14159265358979323846;
constexpr double FS = 96000.0;
constexpr double WORD_SCALE = 268435456.0;

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

inline QByteArray Word(UWORD w) { return Bytes({w >> 8, w & 0xFF}); }

inline QByteArray Long(ULONG l) { return Word(UWORD(l >> 16)) + Word(UWORD(l & 0xFFFF)); }

inline UWORD WordAt(QByteArray const& b, int offset)
{
    return UWORD((UBYTE(b[offset]) << 8) | UBYTE(b[offset + 1]));
}

inline ULONG LongAt(QByteArray const& b, int offset)
{
    return (ULONG(WordAt(b, offset)) << 16) | WordAt(b, offset + 2);
}

// One field of a record: a byte or a big-endian word at an offset, and the value it holds.
struct sRecordField {
    char const* what;
    int offset;
    int size;
    ULONG value;
};

template <size_t N>
void ExpectFields(QByteArray const& record, sRecordField const (&fields)[N])
{
    for (sRecordField const& f : fields) {
        ULONG const v = f.size == 1 ? UBYTE(record[f.offset]) : WordAt(record, f.offset);
        EXPECT_EQ(v, f.value) << f.what;
    }
}

// One section: b0, b1, b2, a1, a2 for y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2.
struct sSection {
    double c[5];
};

// The coefficients a section's words stand for (a word is trunc(c x 2^28) + 8).
inline sSection FromWords(ULONG const words[5])
{
    sSection s;
    for (int i = 0; i < 5; ++i)
        s.c[i] = (double(SLONG(words[i])) - 8.0) / WORD_SCALE;
    return s;
}

inline double Magnitude(sSection const& s, double f)
{
    std::complex<double> const z1 = std::polar(1.0, -2.0 * PI * f / FS);
    std::complex<double> const z2 = z1 * z1;
    return std::abs((s.c[0] + s.c[1] * z1 + s.c[2] * z2) / (1.0 - s.c[3] * z1 - s.c[4] * z2));
}

inline double dB(double m) { return 20.0 * std::log10(m); }

inline SLONG ReferenceWord(double c) { return SLONG(std::trunc(c * WORD_SCALE) + 8.0); }

// Second-order Butterworth sections as the audio cookbook gives them (a0 normalised, the
// feedback signs turned to the unit's convention).
inline sSection CookbookPass(bool high, double f, double q)
{
    double const w0 = 2.0 * PI * f / FS;
    double const alpha = std::sin(w0) / (2.0 * q);
    double const cw = std::cos(w0);
    double const a0 = 1.0 + alpha;
    double const n = high ? (1.0 + cw) / 2.0 : (1.0 - cw) / 2.0;
    sSection s;
    s.c[0] = n / a0;
    s.c[1] = (high ? -2.0 : 2.0) * n / a0;
    s.c[2] = n / a0;
    s.c[3] = 2.0 * cw / a0;
    s.c[4] = -(1.0 - alpha) / a0;
    return s;
}

// The DSP commands an FDSP driver kept, from a mark on.
class cDSPLog
{
public:
    explicit cDSPLog(cRecordingFDSPDriver& driver) : mDriver(driver) { Mark(); }
    void Mark() { mMark = mDriver.mCommands.size(); }
    std::vector<sRecordedDSPCommand> Since() const
    {
        return std::vector<sRecordedDSPCommand>(mDriver.mCommands.begin() + long(mMark), mDriver.mCommands.end());
    }
    // The five-word writes since the mark.
    std::vector<sRecordedDSPCommand> Biquads() const
    {
        std::vector<sRecordedDSPCommand> out;
        for (auto const& c : Since())
            if (c.mWords.size() == 5)
                out.push_back(c);
        return out;
    }
    // The one-word writes since the mark, as (address, word).
    std::vector<std::pair<UWORD, ULONG>> Words() const
    {
        std::vector<std::pair<UWORD, ULONG>> out;
        for (auto const& c : Since())
            if (c.mWords.size() == 1)
                out.push_back({c.mAddress, c.mWords[0]});
        return out;
    }

private:
    cRecordingFDSPDriver& mDriver;
    size_t mMark = 0;
};

class cProcessingFixture : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mPath = mDir.filePath("nv.bin");
        mDriver = std::make_unique<cRecordingFDSPDriver>();
        mInput = std::make_unique<cFPGAInputProc>(mDriver.get());
        mDSP = std::make_unique<cDSPLog>(*mDriver);
        OpenStore();
        mPage = std::make_unique<cRecordingNetObject>("Page", 64);
        mOther = std::make_unique<cRecordingNetObject>("Other Page", 64);
    }
    void TearDown() override
    {
        mOther.reset();
        mPage.reset();
        mStore.reset();
        mDSP.reset();
        mInput.reset();
        mDriver.reset();
        cSyscallFixture::TearDown();
    }
    // A new manager on the same file: what a restart finds. The objects on the old one must
    // be gone.
    void OpenStore()
    {
        mStore.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mPath, 0x10000, false, true);
        ASSERT_TRUE(mStore->IsValid());
    }
    // Parameter p of source to parameter p of destination.
    static void Link(char const* source, UWORD parameter, char const* destination, bool sync = false,
                     bool bidirect = false)
    {
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(source, UWORD(PARAMETER_BASE + parameter),
                                                                      destination, UWORD(PARAMETER_BASE + parameter),
                                                                      sync),
                                             bidirect);
    }
    // A message from a recording object to an object.
    void Send(cRecordingNetObject& from, cNetObject const& to, UWORD method, QByteArray const& data = QByteArray())
    {
        mPage->ClearReceived();
        mOther->ClearReceived();
        from.Send(LOCAL_CONNECTION_ID, to.GetHandle(), method, data);
        Pump();
    }
    void Send(cNetObject const& to, UWORD method, QByteArray const& data = QByteArray())
    {
        Send(*mPage, to, method, data);
    }
    // What an object was told since its last clear, parameters only, as (parameter, data).
    static std::vector<std::pair<UWORD, QByteArray>> Told(cRecordingNetObject const& object)
    {
        std::vector<std::pair<UWORD, QByteArray>> out;
        for (auto const& r : object.Received())
            if (r.method >= PARAMETER_BASE)
                out.push_back({UWORD(r.method - PARAMETER_BASE), r.data});
        return out;
    }
    // The one reply 2 an object got, or an empty array.
    static QByteArray Reply(cRecordingNetObject const& object)
    {
        for (auto const& r : object.Received())
            if (r.method == M_REPLY_OK)
                return r.data;
        return QByteArray();
    }

    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<cRecordingFDSPDriver> mDriver;
    std::unique_ptr<cFPGAInputProc> mInput;
    std::unique_ptr<cDSPLog> mDSP;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mOther;
};

} // namespace nProcessingTest
