// fuzz-links: UnitFirmware_Core
// WAV decoder: any file contents, decoded to the end (bounded), must stay inside the
// decoder's block arrays.
#include "UnitFirmware/Core/WAVDecode.h"
#include "TWNet/Core/Trace.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cNullEventLogger logger;
    static bool installed = false;
    if (!installed) {
        cEventLogger::SetInstance(&logger);
        installed = true;
    }
    static std::string const path = "/tmp/fuzz_wav_" + std::to_string(getpid()) + ".wav";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        cWAVDecode decoder(path.c_str());
        for (int i = 0; i < 20000 && !decoder.IsAtEnd(); ++i) {
            decoder.GetNextLeftSample();
            decoder.GetNextRightSample();
        }
    }
    std::remove(path.c_str());
    return 0;
}
