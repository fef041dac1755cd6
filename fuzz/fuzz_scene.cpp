// fuzz-links: Common
// Arbitrary bytes into every reader of scene records: a scene file, a header message, a
// recall filter message, a run of soft-control and continuous-controller records, and a
// scene download fed reply by reply. The first byte picks the reader; none may read outside
// its input, and a scene's used length never passes its capacity.
#include "Common/Scene.h"
#include "Common/SceneUploaderDownloader.h"
#include "Common/SoftControlSetting.h"
#include "FuzzMessage.h"
#include "TWNet/Core/Trace.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <memory>

// The one scene object is kept between inputs and reset before each reader runs. A broken rule
// ends in a trap, which stops the run on the input that caused it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cNullEventLogger logger;
    // Initialising a static runs SetInstance on the first input only; the logger is static too, so
    // the pointer stays valid.
    static bool const installed = (cEventLogger::SetInstance(&logger), true);
    (void)installed;
    static std::unique_ptr<cUnitScene> scene = std::make_unique<cUnitScene>();
    if (size < 1)
        return 0;
    uint8_t const which = data[0] % 5;
    ++data;
    --size;
    scene->Reset();

    switch (which) {
    case 0: {
        QBuffer buffer;
        buffer.setData(reinterpret_cast<char const*>(data), static_cast<int>(size));
        buffer.open(QIODevice::ReadOnly);
        scene->ReadSceneFile(buffer);
        break;
    }
    case 1: {
        cTWNetMessage const m = FuzzMessage(data, size);
        scene->mSceneHeader.UnpackTWNetMessage(m);
        scene->mSceneHeader.UnpackTWNetMessageLimited(m);
        cTWNetMessage out;
        scene->mSceneHeader.CreateTWNetMessage(out);
        if (out.GetLength() != cSceneHeader::kMessageLength)
            __builtin_trap();
        break;
    }
    case 2: {
        // With nothing after the selector byte, neither the pointer nor the size moves, so size -
        // 1 can't wrap. Otherwise the first byte is the starting offset, 0 to 255, which may lie
        // past the message's end.
        cTWNetMessage m = FuzzMessage(data + (size ? 1 : 0), size ? size - 1 : 0);
        int offset = size ? data[0] : 0;
        int const before = offset;
        if (scene->mSceneSafesOrRecallFilter.GetSceneSafesOrRecallFilterFromTWNetMessage(m, offset) &&
            offset != before + cUnitSceneSafesOrRecallFilter::kMessageLength)
            __builtin_trap();
        break;
    }
    case 3: {
        cTWNetMessage m = FuzzMessage(data, size);
        int offset = 0;
        // Even turns read a soft-control record and odd turns a continuous-controller one, both
        // moving the same offset.
        for (int i = 0; i < 200 && offset < m.GetLength(); ++i) {
            int const before = offset;
            cSoftControlSetting s;
            if (i & 1) {
                cIPCtlrContinuousControllerSetting cc;
                cc.FromMessage(m, offset);
            } else if (s.FromMessage(m, offset)) {
                cTWNetMessage again;
                s.SetLengthAndPackMessage(again);
            }
            if (offset < before || offset > m.GetLength())
                __builtin_trap();
            // A reader that consumed nothing would leave the loop at the same place, so one byte
            // is skipped.
            if (offset == before)
                ++offset;
        }
        break;
    }
    case 4: {
        // Replies as [UWORD length][bytes], in the download order.
        cSceneUploaderDownloader transfer(*scene);
        transfer.NewScene();
        size_t at = 0;
        while (at + 2 <= size) {
            // The high byte comes first: 0x01 0x02 asks for 258 bytes, cut to 5 if only 5 remain.
            // A zero length still delivers an empty reply.
            size_t length = static_cast<size_t>((data[at] << 8) | data[at + 1]);
            at += 2;
            if (length > size - at)
                length = size - at;
            cTWNetMessage reply = FuzzMessage(data + at, length);
            at += length;
            bool const complete = transfer.SceneGotInfo(reply);
            if (scene->mSceneData.GetUsedLength() > cSceneData::kCapacity)
                __builtin_trap();
            // Replies left over after a complete download start another one into the same scene.
            if (complete)
                transfer.NewScene();
        }
        break;
    }
    }
    if (scene->mSceneData.GetUsedLength() > cSceneData::kCapacity)
        __builtin_trap();
    // The search walks whatever records the chosen reader left. Found or not, its offset may equal
    // the used length but not pass it.
    ULONG offset = 0;
    scene->FindObjectInScene("Playback Manager", offset);
    if (offset > scene->mSceneData.GetUsedLength())
        __builtin_trap();
    return 0;
}
