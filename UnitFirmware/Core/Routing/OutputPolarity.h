#pragma once
// "Output Socket Polarity": one polarity-invert switch for each output socket the router
// feeds (12 local outputs, 128 Mirobus outputs, 128 I/O-port outputs), kept in the store.
// A change has the channel mapper route that output again with the switch, so that the
// route reads the negated coefficient. The channel mapper builds it (its cells follow the
// mapper's) and reads the switches whenever it routes one of these outputs.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cChannelMapper;
class cNonVolatileStorageManager;

class cOutputPolarity : public cProcessingObject
{
public:
    static constexpr UWORD LOCAL_OUTPUTS = 12;
    static constexpr UWORD MIROBUS_OUTPUTS = 128;
    static constexpr UWORD PORT_B_OUTPUTS = 128;
    static constexpr UWORD NUMBER_OF_PARAMETERS = LOCAL_OUTPUTS + MIROBUS_OUTPUTS + PORT_B_OUTPUTS;   // 268
    static constexpr UWORD FIRST_MIROBUS_PARAMETER = LOCAL_OUTPUTS;
    static constexpr UWORD FIRST_PORT_B_PARAMETER = LOCAL_OUTPUTS + MIROBUS_OUTPUTS;
    static constexpr UWORD START_SENTINEL = 14117;   // 0x3725
    static constexpr UWORD END_SENTINEL = 28604;     // 0x6FBC
    static constexpr UBYTE STATUS_VERSION = 1;
    static constexpr int STATUS_LENGTH = 1 + NUMBER_OF_PARAMETERS;   // 269

    cOutputPolarity(char const* name, cNonVolatileStorageManager& storage, cChannelMapper* mapper);
    ~cOutputPolarity() override;

    void EntrypointMessage(cTWNetMessage& message) override;

    bool GetLocalOutputPolarity(UWORD output) const;
    bool GetMirobusPolarity(UWORD output) const;
    bool GetPortBPolarity(UWORD output) const;
    // Store one switch and route its output again, without a message.
    void NewLocalOutputPolarity(UBYTE output, bool invert);
    void NewMirobusPolarity(UBYTE output, bool invert);
    void NewPortBPolarity(UBYTE output, bool invert);

    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }
    bool SentinelsWereCorrect() const { return mCells.WereValid(); }
    bool IsRecallProtected() const { return GetRecallFilter(); }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    // 12: every set local and Mirobus switch and every I/O-port switch cleared and reported.
    bool CopyDefaults() override;

private:
    bool Switch(UWORD parameter) const { return mSwitches[parameter] != nullptr && *mSwitches[parameter] != 0; }
    // Stores the switch and has the mapper route the output again.
    void Apply(UWORD parameter, bool invert);

    cChannelMapper* mChannelMapper;
    cStoredCells mCells;
    UBYTE* mSwitches[NUMBER_OF_PARAMETERS] = {};
};
