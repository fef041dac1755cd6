#pragma once
// The set of PEQ bands a PEQ graph draws and edits, whatever carries them: a channel's
// parametric EQ or the two bands of a compressor's side-chain key filter. Bands are numbered
// from 0; gains are gain words, frequencies frequency words, types nPEQ filter types.
#include "TWNet/Core/TWNetTypes.h"

#include <QObject>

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

signals:
    void GainChanged(uint BandIndex, GAIN Gain);
    void FreqChanged(uint BandIndex, UWORD Freq);
    void QualityFactorChanged(uint BandIndex, UWORD QualityFactor);
    void TypeChanged(uint BandIndex, UBYTE Type);
    void FreqRangeChanged(uint BandIndex, UWORD Min, UWORD Max);
    void BypassChanged(uint BandIndex, bool Bypassed);
    void FullyBypassedChanged(bool Bypassed);
};
