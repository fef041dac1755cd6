#pragma once
// A PEQ driver interface whose bands are drivers on parameter hubs: a channel's PEQ, the mic
// mixers' filters, a dynamics block's key filter. Each band names the drivers it is read from
// and written to just now (gain, frequency, width, type, bypass; any may be missing: it then
// reads 0, or the band's fixed type, and takes no writes), the filter as a whole may have a
// bypass driver, and the graph's band-indexed reads and writes go through them here.
#include "SystemManager/PEQ/PEQDriverInterface.h"

class cParamHubBoolDriver;
class cParamHubCCDriver;
class cParamHubUBYTEDriver;

class cHubPEQDriverInterface : public cPEQDriverInterface
{
    Q_OBJECT
public:
    explicit cHubPEQDriverInterface(QObject* parent = nullptr);
    ~cHubPEQDriverInterface() override;

    // A band the filter does not have is logged; a getter then answers 0 (false), a setter
    // does nothing.
    GAIN GetGain(uint band) override;
    UWORD GetFreq(uint band) override;
    UWORD GetQualityFactor(uint band) override;
    UWORD GetFreqMin(uint band) override;
    UWORD GetFreqMax(uint band) override;
    UBYTE GetType(uint band) override;
    bool IsBypassed(uint band) override;
    bool IsFullyBypassed() override;
    void SetBandGain(uint band, GAIN gain) override;
    void SetBandFreq(uint band, UWORD freq) override;
    void SetBandQualityFactor(uint band, UWORD q) override;
    // Ranges come from the unit only: does nothing.
    void SetBandFreqRange(uint band, UWORD min, UWORD max) override;
    void SetBandType(uint band, UBYTE type) override;
    void SetBandBypassed(uint band, bool bypassed) override;
    void SetFullyBypassed(bool bypassed) override;

protected:
    struct sBandDrivers {
        cParamHubCCDriver* gain = nullptr;
        cParamHubCCDriver* frequency = nullptr;
        cParamHubCCDriver* width = nullptr;
        cParamHubUBYTEDriver* type = nullptr;
        cParamHubBoolDriver* bypass = nullptr;
        // What the type reads without a type driver.
        UBYTE fixedType = 0;
    };

    // The drivers of a band the filter has.
    virtual sBandDrivers BandDrivers(uint band) const = 0;
    // The whole filter's bypass; none by default.
    virtual cParamHubBoolDriver* FullBypassDriver() const;
    virtual uint BandCount() const = 0;
    // The filter's name in the log.
    virtual char const* FilterName() const = 0;
    // Bands 0..BandCount()-1; another is logged with what was asked of it.
    virtual bool ValidBand(uint band, char const* what) const;

    // band's change signals, emitted as its drivers change.
    void FollowBand(uint band, sBandDrivers const& drivers);
};
