#include "UnitFirmware/Core/ProcessingIntermediate.h"

#include "TWNet/Core/AudioDriver.h"

cProcessingIntermediate::cProcessingIntermediate(char const* name, UWORD numberOfParameters)
    : cProcessingObject(name, numberOfParameters)
{
}

cProcessingIntermediate::~cProcessingIntermediate()
{
    Unregister();
}

std::vector<UWORD> cProcessingIntermediate::LinkedParameters() const
{
    std::vector<UWORD> parameters;
    for (UWORD n = 0; n < GetNumberOfParameters(); ++n)
        parameters.push_back(n);
    return parameters;
}

void cProcessingIntermediate::CreateAssignments(char const* channel1, char const* channel2)
{
    mChannel1 = QByteArray(channel1 ? channel1 : "");
    mChannel2 = QByteArray(channel2 ? channel2 : "");
    if (mChannel1.isEmpty() || !HasName())
        return;
    std::vector<UWORD> const parameters = LinkedParameters();
    auto linkFirst = [&]() {
        for (UWORD n : parameters) {
            UWORD const method = static_cast<UWORD>(PARAMETER_BASE + n);
            cAudioDriver::QueueLink(mChannel1.constData(), method, GetName(), method, true, false, true);
        }
    };
    auto linkSecond = [&]() {
        for (UWORD n : SecondChannelParameters()) {
            UWORD const method = static_cast<UWORD>(PARAMETER_BASE + n);
            cAudioDriver::QueueLink(GetName(), method, mChannel2.constData(), method, SyncsSecondChannel(), false,
                                    false);
        }
    };
    bool const stereo = !mChannel2.isEmpty();
    // The links are made in the order queued, and each synced value arrives soon after its
    // own link. Unsynced links to the second channel go first, so that they are there to
    // pass on the first channel's values as these arrive; synced ones go last, so that the
    // copy they answer with already holds the first channel's values.
    if (stereo && !SyncsSecondChannel())
        linkSecond();
    linkFirst();
    if (stereo && SyncsSecondChannel())
        linkSecond();
}
