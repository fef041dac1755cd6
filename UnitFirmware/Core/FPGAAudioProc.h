/*
 * Splits the work between a base class that formats and sends words and derived classes that know
 * where a channel's parameters live. A caller takes an address from a getter or an address list
 * and passes it with a value to one of the base write methods; the address getters send nothing
 * themselves. Mix processors are used through an abstract interface, whose concrete object the
 * manager creates and owns. The processors keep a pointer to a driver they do not own, so it must
 * stay valid for as long as they are used.
 */
#pragma once
// Accessors of the FPGA's audio processors: each knows its processor's address map, brings
// the processor up (microcode, program, fixed constants) and writes DSP words through the
// FDSP driver.
#include "UnitFirmware/Core/FDSPDriver.h"

// Declared by the input channels' source-point parameter; the codes are listed with
// cFPGAInputProc::SetDirectOutSourcePoint.
enum eInputChannelSourcePoint : UBYTE;

// Compressor parameter addresses of one channel, complete with the channel's base, so they can go
// straight to WriteCoefficientMemory. What an entry means is fixed by its position in the offset
// table in the source file.
struct sCompressorParamAddressList
{
    static constexpr int COUNT = 17;
    UWORD mAddress[COUNT];
};

// Signal generator addresses of one generator, likewise with the base already added.
struct sSigGenParameterList
{
    // Sizes the offset table in the source file as well; raising it without adding offsets there
    // would leave zero offsets at the end.
    static constexpr int COUNT = 6;
    UWORD mAddress[COUNT];
};

// Common part of the processors: word formats, address windows and flag shadowing. It holds no
// address map; that is left to the derived classes.
class cFPGAAudioProc
{
public:
    static constexpr int CHANNELS = 64;
    // Size of a shadow array, giving 64 × 32 = 2048 flags. The words fill 0xE080 to 0xE0BF.
    static constexpr int FLAG_WORDS = 64;
    // Starts the table at 0xE100 after WriteConstantsMemoryAsULONG has moved it; its 32 words end
    // at 0xE11F, clear of the flag words.
    static constexpr UWORD MATHS_LOOKUP_INDEX = 0x100;
    static constexpr int MATHS_LOOKUP_WORDS = 32;

    cFPGAAudioProc(cFDSPDriver* driver, eFPGAProcessors processor);
    // Virtual because cFPGAMixProcManager deletes its processor through a base pointer.
    virtual ~cFPGAAudioProc();
    // Derived classes own arrays through raw pointers, so a copy would free the same array twice.
    cFPGAAudioProc(cFPGAAudioProc const&) = delete;
    cFPGAAudioProc& operator=(cFPGAAudioProc const&) = delete;

    virtual void SetFlagMemory(UBYTE word, UBYTE bit, bool on) = 0;

    // One word, its low four bits cleared.
    void WriteCoefficientMemory(UWORD address, ULONG value);
    // Writes the word as given; callers that want the low four bits cleared do that themselves.
    void WriteConstantsMemoryAsULONG(UWORD index, ULONG value);
    // value × 2^28 truncated towards zero.
    void WriteConstantsMemoryAsDouble(UWORD index, double value);
    // Replaces all 32 flags of a word and bypasses the shadows. A later SetFlagMemory on that word
    // sends the shadow's older bits again.
    void WriteFlagMemory(UBYTE index, ULONG value);
    // Five words: c0 with its low four bits cleared and bit 0 set, c1-c4 low four bits cleared.
    void WriteOneBiquad(UWORD address, ULONG c0, ULONG c1, ULONG c2, ULONG c3, ULONG c4);
    // Returns 0 when there is no driver.
    ULONG ReadCoefficientMemory(UWORD address);

    cFDSPDriver* GetDriver() const { return mDriver; }
    eFPGAProcessors GetProcessor() const { return mProcessor; }

    // The fixed-point word of a value (28 fractional bits, truncated towards zero).
    static ULONG ToFixedPoint(double value);

protected:
    void Command(UWORD address, const ULONG* words, UBYTE count);
    // Shadowed flag words of the input and mix processors.
    void SetShadowedFlag(ULONG* shadow, UBYTE word, UBYTE bit, bool on);
    // ln(2^k)/16 for k = 0-31 into the maths lookup table.
    void WriteMathsLookupTableWords();

    // Not owned, and may be null, in which case writes are dropped and reads give 0.
    cFDSPDriver* mDriver;
    // Sent with each command, so that the shared driver knows which processor is meant.
    eFPGAProcessors mProcessor;
};

// Input channels, each with a block of 128 words. The getters add a fixed offset to the block's
// base; the largest is 96, so for a given channel they stay inside its own block.
class cFPGAInputProc : public cFPGAAudioProc
{
public:
    static const ULONGLONG INPUT_FDSP_CODE[512];
    // Lies outside the constants the constructor writes, so there is no source word until
    // SetDirectOutSourcePoint is called.
    static constexpr UWORD DIRECT_OUT_SOURCE_INDEX = 0x1E;

    explicit cFPGAInputProc(cFDSPDriver* driver);
    ~cFPGAInputProc() override;

    void SetFlagMemory(UBYTE word, UBYTE bit, bool on) override;
    virtual void WriteMathsLookupTable();
    void ForceUpdate();

    // Static and free of object state, so the constructor can use it while filling the lists.
    // Channels above 63 are not refused.
    static UWORD GetChannelBaseAddress(UBYTE channel);
    UWORD GetStereoImageInputCoeffAddress(UBYTE channel) const { return GetChannelBaseAddress(channel) + 0; }
    UWORD GetStereoImageStereoContributionCoeffAddress(UBYTE channel) const { return GetChannelBaseAddress(channel) + 1; }
    UWORD GetInputTrimCoefficientAddress(UBYTE channel) const { return GetChannelBaseAddress(channel) + 3; }
    UWORD GetGateSideChainPEQAddress(UBYTE channel) const { return GetChannelBaseAddress(channel) + 4; }
    UWORD GetInsertReturn1ParameterAddress(UBYTE channel) const { return GetChannelBaseAddress(channel) + 22; }
    UWORD GetInsertBypass1ParameterAddress(UBYTE channel) const { return GetChannelBaseAddress(channel) + 23; }
    UWORD GetPEQCoeffBase(UBYTE channel) const { return GetChannelBaseAddress(channel) + 24; }
    UWORD GetCompSideChainPEQAddress(UBYTE channel) const { return GetChannelBaseAddress(channel) + 64; }
    UWORD GetInsertReturn2ParameterAddress(UBYTE channel) const { return GetChannelBaseAddress(channel) + 92; }
    UWORD GetInsertBypass2ParameterAddress(UBYTE channel) const { return GetChannelBaseAddress(channel) + 93; }
    UWORD GetInsertSend1ParamaterAddress(UBYTE channel) const { return GetChannelBaseAddress(channel) + 94; }
    UWORD GetInsertSend2ParamaterAddress(UBYTE channel) const { return GetChannelBaseAddress(channel) + 95; }
    UWORD GetDirectOutTrimAddress(UBYTE channel) const { return GetChannelBaseAddress(channel) + 96; }
    // The point and unit ranges start four apart, at 31 and 35. From n = 4 on, a point pointer
    // would equal a unit pointer: 4 + 31 = 0 + 35.
    UWORD GetListenPointPtr(UBYTE n) const { return UWORD(n + 31); }
    UWORD GetListenUnitPtr(UBYTE n) const { return UWORD(n + 35); }
    // Null (with an error trace) for a channel beyond 63.
    sCompressorParamAddressList* GetCompressorParamAddressList(UBYTE channel);

    void SetDirectOutSourcePoint(eInputChannelSourcePoint point);

private:
    // One list per channel, allocated in the constructor and freed in the destructor.
    sCompressorParamAddressList* mCompressorLists;
    // Last flag words sent through SetFlagMemory. Starts at zero without writing the zeros out, so
    // a word reaches the processor only when one of its flags is set or cleared.
    ULONG mFlagShadow[FLAG_WORDS];
};

// Address map of a mix processor as an interface, so that callers do not depend on one layout. The
// getters are virtual here, while those of the input processor are fixed.
class cFPGAMixProc : public cFPGAAudioProc
{
public:
    cFPGAMixProc(cFDSPDriver* driver, eFPGAProcessors processor);
    ~cFPGAMixProc() override;

    // Declared pure again, which leaves the shadow storage to the concrete class.
    void SetFlagMemory(UBYTE word, UBYTE bit, bool on) override = 0;
    virtual void ForceUpdate();
    virtual UWORD GetExternalInputTrimCoefficientAddress(UBYTE channel) = 0;
    virtual UWORD GetGEQCoeffBase(UBYTE channel) = 0;
    virtual void SetMixDirectOutCoefficient(UBYTE channel, ULONG value) = 0;
    virtual UWORD GetInsertSendParameterAddress(UBYTE channel) = 0;
    virtual UWORD GetInsertReturnParameterAddress(UBYTE channel) = 0;
    virtual UWORD GetInsertBypassParameterAddress(UBYTE channel) = 0;
    virtual UWORD GetPEQCoeffBase(UBYTE channel) = 0;
    virtual UWORD GetCompSideChainPEQAddress(UBYTE channel) = 0;
    virtual UWORD GetGEQDryBypassParamAddress(UBYTE channel) = 0;
    virtual UWORD GetGEQWetBypassParamAddress(UBYTE channel) = 0;
    virtual UWORD GetCompSCStereoFlag(UBYTE channel) = 0;
    virtual UWORD GetCompSCSelfKeyedFlag(UBYTE channel) = 0;
    virtual UWORD GetLimiterThresholdAddress(UBYTE channel) = 0;
    virtual UWORD GetLimiterBypassCoefAddress(UBYTE channel) = 0;
    virtual UWORD GetLimiterKAttkAddress(UBYTE channel) = 0;
    virtual UWORD GetLimiterKRelAddress(UBYTE channel) = 0;
    virtual sCompressorParamAddressList* GetCompressorParamAddressList(UBYTE channel) = 0;
    virtual UWORD GetListenPointPtr(UBYTE n) = 0;
    virtual UWORD GetListenUnitPtr(UBYTE n) = 0;
    virtual UWORD GetChannelBaseAddress(UBYTE channel) = 0;
    virtual void WriteMathsLookupTable() = 0;
};

// Concrete layout with 256 words per channel. The largest offset of the getters is 217, which
// keeps each address inside its channel's block.
class cFPGAMixProcBrindlet : public cFPGAMixProc
{
public:
    static const ULONGLONG MIX_FDSP_CODE[512];

    explicit cFPGAMixProcBrindlet(cFDSPDriver* driver);
    ~cFPGAMixProcBrindlet() override;

    void SetFlagMemory(UBYTE word, UBYTE bit, bool on) override;
    UWORD GetExternalInputTrimCoefficientAddress(UBYTE channel) override { return Base(channel) + 0; }
    // Offsets 43 to 182 lie between this base and the dry bypass at 183, which is 140 words or 28
    // groups of five.
    UWORD GetGEQCoeffBase(UBYTE channel) override { return Base(channel) + 43; }
    void SetMixDirectOutCoefficient(UBYTE channel, ULONG value) override;
    UWORD GetInsertSendParameterAddress(UBYTE channel) override { return Base(channel) + 212; }
    UWORD GetInsertReturnParameterAddress(UBYTE channel) override { return Base(channel) + 1; }
    UWORD GetInsertBypassParameterAddress(UBYTE channel) override { return Base(channel) + 2; }
    UWORD GetPEQCoeffBase(UBYTE channel) override { return Base(channel) + 3; }
    UWORD GetCompSideChainPEQAddress(UBYTE channel) override { return Base(channel) + 185; }
    UWORD GetGEQDryBypassParamAddress(UBYTE channel) override { return Base(channel) + 183; }
    UWORD GetGEQWetBypassParamAddress(UBYTE channel) override { return Base(channel) + 184; }
    // This and the next getter ignore the channel: they return the fixed numbers 0 and 1, not
    // addresses in the channel's block.
    UWORD GetCompSCStereoFlag(UBYTE) override { return 0; }
    UWORD GetCompSCSelfKeyedFlag(UBYTE) override { return 1; }
    UWORD GetLimiterThresholdAddress(UBYTE channel) override { return Base(channel) + 214; }
    UWORD GetLimiterBypassCoefAddress(UBYTE channel) override { return Base(channel) + 217; }
    UWORD GetLimiterKAttkAddress(UBYTE channel) override { return Base(channel) + 215; }
    UWORD GetLimiterKRelAddress(UBYTE channel) override { return Base(channel) + 216; }
    sCompressorParamAddressList* GetCompressorParamAddressList(UBYTE channel) override;
    // As in the input processor, points and units start four apart (22 and 26), so n has to stay
    // below 4 to keep them separate.
    UWORD GetListenPointPtr(UBYTE n) override { return UWORD(n + 22); }
    UWORD GetListenUnitPtr(UBYTE n) override { return UWORD(n + 26); }
    UWORD GetChannelBaseAddress(UBYTE channel) override { return Base(channel); }
    void WriteMathsLookupTable() override;

    // Equals channel × 256: channel 9 gives 256 + 2048 = 2304, and channel 63 ends the map at base
    // 16128. Static, so the constructor can call it without virtual dispatch.
    static UWORD Base(UBYTE channel) { return UWORD((channel % 8) * 256 + (channel / 8) * 2048); }

private:
    sCompressorParamAddressList* mCompressorLists;
    ULONG mFlagShadow[FLAG_WORDS];
};

// Monitor blocks have the same 256-word spacing as the mix layout, but there are no flags and no
// maths table.
class cFPGAMonitorProc : public cFPGAAudioProc
{
public:
    static const ULONGLONG MONITOR_FDSP_CODE[512];
    static constexpr int SIGNAL_GENERATORS = 8;

    explicit cFPGAMonitorProc(cFDSPDriver* driver);
    ~cFPGAMonitorProc() override;

    // Accepts and ignores flags; the override is needed because the base declares the method pure.
    void SetFlagMemory(UBYTE, UBYTE, bool) override {}
    void WriteMathsLookupTable() {}

    static UWORD GetProcessorBaseAddress(UBYTE channel) { return UWORD((channel % 8) * 256 + (channel / 8) * 2048); }
    UWORD GetRTABandCoefBaseAddress(UBYTE channel, UBYTE band) const
    {
        // Bands are five words apart: band 0 starts at offset 14 and band 15 at 89. Band 16 would
        // give 94, the first signal generator offset, and is not refused.
        return UWORD(GetProcessorBaseAddress(channel) + 5 * band + 14);
    }
    void SetMonitorPFLUtilityCoef(UBYTE channel, UWORD offset, ULONG value);
    // Null (with an error trace) for a generator beyond 7.
    sSigGenParameterList* GetSigGenParameterList(UBYTE generator);

private:
    // Owned array of SIGNAL_GENERATORS lists; GetSigGenParameterList hands out pointers into it.
    sSigGenParameterList* mSigGenLists;
};

// Owns the mix processor and hands it out as the abstract type. The returned pointers must not be
// deleted and end with the manager.
class cFPGAMixProcManager
{
public:
    explicit cFPGAMixProcManager(cFDSPDriver* driver);
    virtual ~cFPGAMixProcManager();
    cFPGAMixProcManager(cFPGAMixProcManager const&) = delete;
    cFPGAMixProcManager& operator=(cFPGAMixProcManager const&) = delete;

    cFPGAMixProc* GetFPGAMixProc1() const { return mMixProc; }
    // The unit has one mix processor: the second asks answer the first.
    cFPGAMixProc* GetFPGAMixProc2() const { return mMixProc; }

private:
    cFPGAMixProc* mMixProc;
    cFPGAMixProc* mSecondMixProc;   // stays empty
};
