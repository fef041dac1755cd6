#pragma once
// The base of the unit's service and control-surface stand-ins: a unit object whose
// parameters are plain values. A parameter message (0x1000 + n) is kept (at most
// MAX_VALUE_LENGTH bytes) and passed on to the linked objects, and a new link is sent the
// kept value (nothing while none is known). Without a status record of the class's own,
// status requests are refused (M_REPLY_FAIL to 11; 10 and 14 are dropped with a trace), so
// that no scene stores a record this object could not read back. The messages are taken
// through the processing-object base.
// stand-in: the base of the stand-ins; it goes with the last of them.
#include "UnitFirmware/Core/ProcessingObject.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <vector>

class cUnitStandInObject : public cProcessingObject
{
public:
    static constexpr int MAX_VALUE_LENGTH = 1100;

    cUnitStandInObject(char const* name, UWORD numberOfParameters, bool scan = false);
    ~cUnitStandInObject() override;

    void ActionTick() override {}
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    QByteArray GetParameterValue(UWORD parameter) const;
    // Keeps a value and, when inform is set, sends it to the linked objects.
    void SetParameterValue(UWORD parameter, QByteArray const& value, bool inform);

protected:
    // A parameter message of an acceptable length; answers whether it was taken (then it is
    // passed on). The default keeps the value.
    virtual bool TakeParameter(UWORD parameter, cTWNetMessage const& message);
    using cProcessingObject::SendReply;
    // A reply with the method given (M_REPLY_OK, M_REPLY_FAIL) to the asker of request.
    void SendReply(cTWNetMessage const& request, UWORD method, QByteArray const& data);
    // Queues one link (neither removed nor both ways) with the system builder; nothing when
    // there is no builder.
    static void QueueLink(char const* source, UWORD sourceMethod, char const* destination, UWORD destinationMethod,
                          bool sync);

    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    // Status methods of a class without a record, and replies to this object's own requests.
    void OtherMessage(cTWNetMessage& message) override;

    std::vector<QByteArray> mValues;
};
