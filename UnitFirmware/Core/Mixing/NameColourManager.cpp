#include "UnitFirmware/Core/Mixing/NameColourManager.h"

#include "Common/Qt/NonVolatileStorageManager.h"

#include <cstdio>
#include <cstring>
#include <vector>

cNameColourManager::cNameColourManager(char const* name, UBYTE channels, UBYTE defaultColour, char const* namePrefix,
                                       cNonVolatileStorageManager& storage, UBYTE firstNumber)
    : cStandInNetObject(name, static_cast<UWORD>(2 * channels), false, STANDIN_BYTE),
      mChannels(channels),
      mDefaultColour(defaultColour),
      mPrefix(namePrefix ? namePrefix : ""),
      mFirstNumber(firstNumber),
      mRecallFlags(channels, '\0')
{
    std::vector<size_t> cells(channels, NAME_BYTES);
    cells.push_back(channels);
    BindParameters({{channels, static_cast<UWORD>(channels), 0, STANDIN_BYTE, defaultColour, channels, 1}});
    if (!AllocateGroup(storage, 49622, cells, 54209, name)) {
        for (UBYTE c = 0; c < channels; ++c) {
            char text[NAME_BYTES] = {};
            std::snprintf(text, sizeof(text), "%s%d", mPrefix.constData(), firstNumber + c);
            std::memcpy(Cell(1 + size_t(c)), text, NAME_BYTES);
        }
    }
    for (UBYTE c = 0; c < channels; ++c) {
        SetParameterKind(c, STANDIN_BLOCK, NAME_BYTES);
        SetParameterPayload(c, QByteArray(reinterpret_cast<char const*>(Cell(1 + size_t(c))), NAME_BYTES), false);
    }
}

cNameColourManager::~cNameColourManager() = default;

void cNameColourManager::ParameterChanged(UWORD parameter)
{
    if (parameter >= mChannels)
        return;
    QByteArray name = GetParameterPayload(parameter).left(NAME_BYTES - 1);
    int const end = name.indexOf('\0');
    if (end >= 0)
        name.truncate(end);
    UBYTE* cell = Cell(1 + size_t(parameter));
    std::memset(cell, 0, NAME_BYTES);
    std::memcpy(cell, name.constData(), size_t(name.size()));
}

char const* cNameColourManager::GetChannelName(UBYTE channel) const
{
    if (channel >= mChannels)
        return nullptr;
    char const* cell = reinterpret_cast<char const*>(Cell(1 + size_t(channel)));
    // The cell always ends in a zero: names are cut to eight characters when stored.
    return cell;
}

UBYTE cNameColourManager::GetChannelColour(UBYTE channel) const
{
    return channel < mChannels ? GetParameterByte(static_cast<UWORD>(mChannels + channel)) : 0;
}

void cNameColourManager::SetChannelRecallFilter(UBYTE channel, bool protect)
{
    if (channel < mChannels)
        mRecallFlags[channel] = protect ? 1 : 0;
}
