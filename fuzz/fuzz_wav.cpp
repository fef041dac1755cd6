// fuzz-links: UnitFirmware_Core SystemManager
// WAV decoder: any file contents, decoded to the end (bounded), must stay inside the
// decoder's block arrays. The application's check of a track before upload agrees with it:
// a file it lets through is one the decoder plays, and a file with a RIFF WAVE header that
// the decoder plays is one it lets through.
#include "SystemManager/ScenePages/AudioTrackFile.h"
#include "UnitFirmware/Core/Services/WAVDecode.h"
#include "TWNet/Core/Trace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QString>
#include <string>
#include <unistd.h>

namespace {
// The decoder reads from a file: one private file for the whole run (mkstemp: owner-only,
// a name no one else has), removed when the run ends.
struct sScratchFile {
    sScratchFile()
    {
        char name[] = "/tmp/fuzz_wav_XXXXXX";
        int const fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
            path = name;
        }
    }
    ~sScratchFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
    std::string path;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cNullEventLogger logger;
    static bool installed = false;
    if (!installed) {
        cEventLogger::SetInstance(&logger);
        installed = true;
    }
    static sScratchFile const scratch;
    std::string const& path = scratch.path;
    if (path.empty())
        return 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        cWAVDecode decoder(path.c_str());
        bool const plays = !decoder.IsAtEnd();
        bool const passes = nAudioTrackFile::WhyUnplayableWav(QString::fromStdString(path)).isEmpty();
        bool const riffWave = size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
        if (passes != plays && (passes || riffWave))
            abort();
        for (int i = 0; i < 20000 && !decoder.IsAtEnd(); ++i) {
            decoder.GetNextLeftSample();
            decoder.GetNextRightSample();
        }
    }
    return 0;
}
