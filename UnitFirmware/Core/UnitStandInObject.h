#pragma once
// The base of the unit's service and control-surface stand-ins.
#include "TWNet/Core/NetObject.h"

#include <QByteArray>
#include <vector>

// A unit object whose parameters are plain values: a parameter message (0x1000 + n) is kept
// (at most MAX_VALUE_LENGTH bytes) and passed on to the linked objects, and a new link is
// sent the kept value. Status requests are refused (M_REPLY_FAIL to 11; 10 and 14 are
// dropped with a trace), so that no scene stores a record this object could not read back.
class cUnitStandInObject : public cNetObject
{
public:
    static constexpr int MAX_VALUE_LENGTH = 1100;

    cUnitStandInObject(char const* name, UWORD numberOfParameters, bool scan = false);
    ~cUnitStandInObject() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override {}
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    QByteArray GetParameterValue(UWORD parameter) const;
    // Keeps a value and, when inform is set, sends it to the linked objects.
    void SetParameterValue(UWORD parameter, QByteArray const& value, bool inform);

protected:
    // A checked parameter message; answers whether it was taken (then it is passed on).
    virtual bool ParameterMessage(UWORD parameter, cTWNetMessage& message);
    virtual void StatusMessage(cTWNetMessage& message);
    void SendReply(cTWNetMessage const& request, UWORD method, QByteArray const& data);
    void Inform(UWORD parameter, QByteArray const& value);
    // Queues one link (neither removed nor both ways) with the system builder; nothing when
    // there is no builder.
    static void QueueLink(char const* source, UWORD sourceMethod, char const* destination, UWORD destinationMethod,
                          bool sync);

    std::vector<QByteArray> mValues;
};
