#pragma once
// The name and colour managers: per channel a stored name and colour, announced on a change.
// stand-in: the full name and colour manager replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>

class cNonVolatileStorageManager;

class cNameColourManager : public cStandInNetObject
{
public:
    static constexpr UWORD NAME_BYTES = 9;
    cNameColourManager(char const* name, UBYTE channels, UBYTE defaultColour, char const* namePrefix,
                       cNonVolatileStorageManager& storage, UBYTE firstNumber);
    ~cNameColourManager() override;

    // The channel's stored name (NUL-terminated), null for a channel outside the manager.
    char const* GetChannelName(UBYTE channel) const;
    UBYTE GetChannelColour(UBYTE channel) const;
    void SetChannelRecallFilter(UBYTE channel, bool protect);
    UBYTE GetDefaultColour() const { return mDefaultColour; }
    UBYTE GetFirstNumber() const { return mFirstNumber; }

protected:
    void ParameterChanged(UWORD parameter) override;

private:
    UBYTE mChannels;
    UBYTE mDefaultColour;
    QByteArray mPrefix;
    UBYTE mFirstNumber;
    QByteArray mRecallFlags;
};
