#pragma once
// The relay between the application and the channel object of one channel, or the channel
// objects of both channels of a stereo pair (" - Intermediate"). Each relayed parameter is
// linked both ways, with sync, to the first channel's object, and one way to the second
// channel's; a parameter message is kept as the relay's copy and echoed to every other
// subscriber, so a change from the application reaches both channels and a change inside the
// first channel reaches the second channel and the application, never going back to where
// it came from. The relay has no status record and no defaults: 10, 11, 12 and 14 go to
// cNetObject.
//
// A class keeps its copies itself (ParameterMessage and ParameterValue of cProcessingObject)
// and says in which order its parameters are linked and whether the second channel's links
// ask for sync.
#include "UnitFirmware/Core/ProcessingObject.h"

#include <QByteArray>
#include <vector>

class cProcessingIntermediate : public cProcessingObject
{
public:
    cProcessingIntermediate(char const* name, UWORD numberOfParameters);
    ~cProcessingIntermediate() override;

    // Queues the links through the system builder; channel2 null (or empty) for a mono channel.
    void CreateAssignments(char const* channel1, char const* channel2);

    char const* GetChannel1() const { return mChannel1.constData(); }
    char const* GetChannel2() const { return mChannel2.isEmpty() ? nullptr : mChannel2.constData(); }

protected:
    // The parameters relayed, in the order their links are queued (all, in number order,
    // unless the class says otherwise).
    virtual std::vector<UWORD> LinkedParameters() const;
    // The parameters relayed on to the second channel (the same as the first's unless the
    // class keeps some per channel).
    virtual std::vector<UWORD> SecondChannelParameters() const { return LinkedParameters(); }
    // Whether the one-way links to the second channel ask for sync.
    virtual bool SyncsSecondChannel() const { return false; }

private:
    QByteArray mChannel1;
    QByteArray mChannel2;
};
