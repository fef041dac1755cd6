#pragma once
// The graphic EQ's coefficient driver: its network object takes the unit's bypass byte, one
// band's coefficients at a time and the redraw request after a set of them, and the driver
// keeps them for the response graph. The network object writes on the message-poll thread
// (which holds the message-poll lock); the graph reads on the GUI thread under that lock.
#include "SystemManager/ProcessingPages/GEQDriverInterface.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/NetObject.h"

#include <QByteArray>
#include <vector>

class cGEQDriver;

class cGEQNetObject : public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UWORD BYPASS = 0x1000;
    static constexpr UWORD BAND_DATA = 0x1001;
    static constexpr UWORD REDRAW = 0x1002;
    // Band index and five 32-bit words.
    static constexpr int BAND_RECORD_LENGTH = 21;

    cGEQNetObject(char const* name, cGEQDriver& driver, UBYTE bands);
    ~cGEQNetObject() override;

    // A record shorter than its layout is dropped with an error trace.
    void EntrypointMessage(cTWNetMessage& message) override;

private:
    cGEQDriver& mDriver;
    UBYTE mBands;
};

class cGEQDriver : public cGEQDriverInterface, public cAudioDriver
{
    Q_OBJECT
public:
    cGEQDriver(char const* name, UBYTE bands, QObject* parent = nullptr);
    ~cGEQDriver() override;

    // Queues the three links from the unit object at path to the network object: bypass to
    // 0x1000, band data to 0x1001, redraw to 0x1002, each with the sync flag; remove takes
    // them away again.
    void Link(char const* path, UWORD bypassParameter, UWORD bandDataParameter, UWORD redrawParameter, UBYTE sync,
              UBYTE remove = 0);
    // Destroys the network object under the message-poll lock (nothing when there is none).
    void DestroyDriver();

    UBYTE BandCount() const { return mBands; }
    char const* NetObjectName() const;

    bool IsBypassed() override;
    sGEQBandData GetBandData(UBYTE band) override;

public slots:
    // Stores and signals only on a change; a band at or beyond the count is ignored.
    void WriteBandData(UBYTE band, SLONG a0, SLONG a1, SLONG a2, SLONG b1, SLONG b2) override;
    void WriteBypassed(bool bypassed) override;
    void RequestRedraw() override;

private:
    UBYTE mBands;
    std::vector<sGEQBandData> mBandTable;
    bool mBypassed = false;
};
