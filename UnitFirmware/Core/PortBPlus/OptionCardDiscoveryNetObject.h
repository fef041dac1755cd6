#pragma once
// "Option Card Discovery": the id of the card found in the option-card slot at start-up (0
// when the slot is empty), which the application's I/O status page reads as parameter
// 0x1000. The id is the hardware's: it cannot be set.

#include "UnitFirmware/Core/ProcessingObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cOptionCardDiscoveryNetObject : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    enum eParameter : UWORD { CARD_ID = 0 };

    cOptionCardDiscoveryNetObject(char const* name, UBYTE cardId);
    ~cOptionCardDiscoveryNetObject() override;

    UBYTE GetCardID() const { return mCardId; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool HasStatusRecord() const override { return false; }

private:
    UBYTE mCardId;
};
