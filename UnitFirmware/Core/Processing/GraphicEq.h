#pragma once
// The 28-band graphic EQ of a zone or a crossover way: the channel object ("GEQ, %s") that
// keeps the faders, their coefficient words, the bypass and the type, corrects and designs
// the bands on its tick and drives the dry and wet gains around the EQ; its driver on the
// mix processor; and the intermediate the EQ pages talk to, which relays to the graphic EQ
// of one zone or of both zones of a stereo pair and serves the response graph's data.
//
// Types 0-3 choose the band-interaction correction and bell shapes; type 4 hands the block
// to the zone's companion parametric EQ ("GEQ-PEQ", on the same coefficient block): the
// bands are set to pass through and no longer written.
//
// Channel object parameters: 0 (4096) bypass; 1 (4097) settings package, 618 bytes (bypass,
// type, then per band from byte 2 + 22 x band the fader word and the five words b0, b1, b2,
// a1, a2); 2 (4098) type; 3 (4099) band coefficient data, sent only (band, five words); 4 + k
// (4100 + k) band record (fader word, five words); 32 + k (4128 + k) fader of band k. Status
// (version 1, 619 bytes): the version, per band from byte 1 the fader word and the five words,
// then bypass and type.
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"
#include "UnitFirmware/Core/Processing/GraphicEqCorrection.h"
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/TWNetTypes.h"
#include "TWNet/Core/TickWhileBusy.h"

#include <QByteArray>

#include <functional>

class cFPGAMixProc;
class cGraphicEQDriver;
class cNonVolatileStorageManager;
class cParametricEQ;

class cGraphicEQUnit : public cProcessingObject
{
public:
    static constexpr int BANDS = GRAPHIC_EQ_BANDS;
    static constexpr UWORD NUMBER_OF_PARAMETERS = 60;
    static constexpr UWORD SENTINEL_BEGINNING = 14118;   // 0x3726
    static constexpr UWORD SENTINEL_END = 45378;         // 0xB142
    static constexpr UBYTE GEQ_VERSION1 = 1;
    static constexpr int BYPASS_DELAY_IN_MS = 180;
    static constexpr UWORD NUMBER_OF_FRAMES_FOR_TEMP_BYPASS = 9;
    static constexpr UBYTE GEQ_TYPE_PEQ = cGraphicEqCorrection::GEQ_TYPE_PEQ;
    static constexpr UWORD FLAT_FADER = 32768;   // 0 dB
    // A fader is kept within +-12 dB, the application's fader range, where it is stored, so
    // that the status and the announcements carry the gain the bands are designed for: the
    // spill tables end at 12 dB, and from about +18 dB a bell's words no longer fit.
    static constexpr UWORD MIN_FADER = 32768 - 12 * 256;
    static constexpr UWORD MAX_FADER = 32768 + 12 * 256;
    static UWORD HeldFader(UWORD fader) { return fader < MIN_FADER ? MIN_FADER : fader > MAX_FADER ? MAX_FADER : fader; }
    static constexpr int BAND_RECORD_LENGTH = 22;
    static constexpr int BAND_DATA_LENGTH = 21;
    static constexpr int PACKAGE_LENGTH = 2 + BAND_RECORD_LENGTH * BANDS;   // 618
    static constexpr int STATUS_LENGTH = 1 + BAND_RECORD_LENGTH * BANDS + 2;   // 619

    enum eParameter : UWORD {
        BYPASS = 0,
        SETTINGS = 1,
        TYPE = 2,
        BAND_DATA = 3,
        FIRST_BAND_RECORD = 4,
        FIRST_FADER = FIRST_BAND_RECORD + BANDS,
    };

    cGraphicEQUnit(char const* name, cGraphicEQDriver* driver, cNonVolatileStorageManager& storage,
                   bool forceDefaults, cParametricEQ* parametricEQ);
    ~cGraphicEQUnit() override;

    // Faders to 0 dB, flat words, bypass off; resetType also returns the type to 0.
    void LoadDefaults(bool resetType);
    void Reset() { LoadDefaults(true); }
    void ActionTick() override;
    void InformObjectsOfNewSettings();
    QByteArray SendSettings() const;

    UWORD GetFader(int band) const;
    sBiquadWords GetBandWords(int band) const;
    bool IsBypassed() const { return *mBypass != 0; }
    UBYTE GetType() const { return *mType; }
    bool IsTempBypassed() const { return mTempBypass; }
    bool IsGraphicDirty() const { return mGraphicDirty; }
    cStoredCells const& Cells() const { return mCells; }
    cGraphicEqCorrection const& Correction() const { return mCorrection; }

    // The default words of each band: a 0 dB constant-Q bell.
    static sBiquadWords DefaultWords(int band);

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;

private:
    void SetType(UBYTE type);
    void SetGraphic(cTWNetMessage const& message);
    void SetBypassed(UBYTE bypass);
    void SetBandFaderAndCoeffAndInform(int band, cTWNetMessage const& message);
    void ProcessFader(int band, UWORD fader);
    void UpdateGraphic();
    // The stored faders corrected in correction with the present type (the bands whose
    // design changes are marked there).
    void CorrectStoredFaders(cGraphicEqCorrection& correction) const;
    // Corrects the faders and stores the words of every band whose design changed, then
    // hands each such band to designed (which may be empty).
    void DesignChangedBands(std::function<void(int band)> const& designed);
    void SendBandCoeffsToDriver(int band);
    void FlattenGEQBands();
    void SendBypassedToDriver();
    void SetTempBypass(bool on);
    void SendTempBypassedToDriver();
    // Whether the next tick would do anything; the object joins the tick list once it would.
    bool HasWorkForTheTick() const;
    void TickIfWorkWaits();
    void EnterPEQMode();
    // After a type change: PEQ mode, or the bands written with the dry and wet gains and the
    // wet path muted for a while; redesign marks every band for the next tick.
    void ApplyTypeChange(bool redesign);
    void ResyncCorrection();
    void StoreFader(int band, UWORD fader);
    void StoreBandWords(int band, sBiquadWords const& words);
    void WriteBandRecord(cRecordWriter& record, int band) const;
    void InformBand(int band);

    cGraphicEQDriver* mDriver;
    cParametricEQ* mParametricEQ;
    cStoredCells mCells;
    UBYTE* mWords;    // 20 bytes a band: b0, b1, b2, a1, a2
    UBYTE* mFaders;   // 2 a band
    UBYTE* mBypass;
    UBYTE* mType;
    bool mTempBypass = false;
    UWORD mTempBypassCounter = 0;
    bool mGraphicDirty = false;
    cGraphicEqCorrection mCorrection;
    cTickWhileBusy mTicks;
};

class cGraphicEQDriver : public cProcessingBlock
{
public:
    static constexpr ULONG UNITY = 0x10000000;

    cGraphicEQDriver(char const* name, cFPGAMixProc* processor, ULONG coefficientBase, UWORD dryAddress,
                     UWORD wetAddress, cNonVolatileStorageManager& storage, cParametricEQ* parametricEQ,
                     bool forceDefaults);
    ~cGraphicEQDriver() override;

    void Reset() override;
    void SetRecallFilter(bool protect) override;
    // One band's biquad at base + 5 x band.
    void UpdateCoeff(int band, sBiquadWords const& words);
    // Active: dry 0, wet 1.0; bypassed: dry 1.0, wet 0.
    void SetBypass(bool bypass);
    // Wet 0 while on, 1.0 again after.
    void SetTempBypass(bool on);
    // PEQ mode: dry 0, wet 1.0 whatever the bypass.
    void SetPEQMode();

    cGraphicEQUnit* GetGraphicEQ() const { return mUnit; }

private:
    cFPGAMixProc* mProcessor;
    ULONG mCoefficientBase;
    UWORD mDryAddress;
    UWORD mWetAddress;
    cGraphicEQUnit* mUnit = nullptr;
};

// "GEQ, ... - Intermediate": 61 parameters, one more than the graphic EQ: 4100 is the graph
// invalidate, so the band records are 4101 + k and the faders 4129 + k.
class cGraphicEqIntermediate : public cProcessingObject
{
public:
    static constexpr int BANDS = cGraphicEQUnit::BANDS;
    static constexpr UWORD NUMBER_OF_PARAMETERS = 61;

    enum eParameter : UWORD {
        BYPASS = 0,
        SETTINGS = 1,
        TYPE = 2,
        BAND_DATA = 3,
        GRAPH_INVALIDATE = 4,
        FIRST_BAND_RECORD = 5,
        FIRST_FADER = FIRST_BAND_RECORD + BANDS,
    };

    cGraphicEqIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cGraphicEqIntermediate() override;

    char const* GetChannel1() const { return mChannel1.constData(); }
    char const* GetChannel2() const { return mChannel2.isEmpty() ? nullptr : mChannel2.constData(); }
    UWORD GetFader(int band) const { return band >= 0 && band < BANDS ? mFaders[band] : 0; }
    sBiquadWords GetBandWords(int band) const;
    UBYTE GetType() const { return mType; }
    UBYTE GetBypass() const { return mBypass; }

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool HasStatusRecord() const override { return false; }

private:
    void CreateAssignments(char const* channel1, char const* channel2);
    void GraphicSet(cTWNetMessage const& message);
    QByteArray GraphData(int band) const;
    void SendGraphInvalidate();
    // Sends a value as from the sender of message, so that it does not go back to it.
    void InformAs(cTWNetMessage const& from, UWORD parameter, QByteArray const& value);

    QByteArray mChannel1;
    QByteArray mChannel2;
    UBYTE mBypass = 0;
    UBYTE mType = 0;
    UWORD mFaders[BANDS];
    SLONG mWords[BANDS][5];
    cTWNetMessage mRelay;
};
