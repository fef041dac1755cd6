#pragma once
// The set of PEQ bands a PEQ graph draws and edits, whatever carries them: a channel's
// parametric EQ or the two bands of a compressor's side-chain key filter. Bands are numbered
// from 0; gains are gain words, frequencies frequency words, types nPEQ filter types.
//
// A filter that knows the digital section its unit runs for a band's settings says so through
// GetBandSection; the graph then draws that section's response, which is what the unit's
// audio goes through. Filters that do not draw from an analogue sketch of each type.
#include "TWNet/Core/TWNetTypes.h"

#include <QObject>

// One band as the unit runs it: a biquad at sampleRate for
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2].
struct sPEQBandSection {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double sampleRate = 0.0;
};

class cPEQDriverInterface : public QObject
{
    Q_OBJECT
public:
    explicit cPEQDriverInterface(QObject* parent = nullptr);
    ~cPEQDriverInterface() override;

public slots:
    virtual GAIN GetGain(uint band) = 0;
    virtual UWORD GetFreq(uint band) = 0;
    virtual UWORD GetQualityFactor(uint band) = 0;
    virtual UWORD GetFreqMin(uint band) = 0;
    virtual UWORD GetFreqMax(uint band) = 0;
    virtual UBYTE GetType(uint band) = 0;
    virtual bool IsBypassed(uint band) = 0;
    virtual bool IsFullyBypassed() = 0;
    virtual void SetBandGain(uint band, GAIN gain) = 0;
    virtual void SetBandFreq(uint band, UWORD freq) = 0;
    virtual void SetBandQualityFactor(uint band, UWORD q) = 0;
    virtual void SetBandFreqRange(uint band, UWORD min, UWORD max) = 0;
    virtual void SetBandType(uint band, UBYTE type) = 0;
    virtual void SetBandBypassed(uint band, bool bypassed) = 0;
    virtual void SetFullyBypassed(bool bypassed) = 0;

public:
    // The section the unit runs for band with these settings (bypass aside); false when the
    // filter does not know it (the default).
    virtual bool GetBandSection(uint band, GAIN gain, UWORD freq, UWORD width, UBYTE type,
                                sPEQBandSection& section) const;
    // The section the unit runs for the band while it is bypassed (a flat section that is
    // 0 dB only to within its coefficient words); false when the filter does not know it (the
    // default: a bypassed band then adds nothing to the combined curve).
    virtual bool GetBypassedBandSection(uint band, UWORD freq, UWORD width, UBYTE type,
                                        sPEQBandSection& section) const;

signals:
    void GainChanged(uint BandIndex, GAIN Gain);
    void FreqChanged(uint BandIndex, UWORD Freq);
    void QualityFactorChanged(uint BandIndex, UWORD QualityFactor);
    void TypeChanged(uint BandIndex, UBYTE Type);
    void FreqRangeChanged(uint BandIndex, UWORD Min, UWORD Max);
    void BypassChanged(uint BandIndex, bool Bypassed);
    void FullyBypassedChanged(bool Bypassed);
};
