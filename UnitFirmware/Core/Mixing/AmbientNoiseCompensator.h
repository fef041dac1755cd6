#pragma once
// "Ambient Noise Compensator %02d": a zone's ambient noise compensation. A microphone (or
// another meter point) measures the room; while the zone's own programme is quiet for long
// enough the compensator samples that level and moves the zone's gain, one step per
// programme meter update, toward the ambient level plus a differential, between a minimum
// and a maximum. The unit's "Metering Repeater" feeds it the two meters through parameter
// links, and its result goes to the zone's gain in "Mixer" through another; it makes and
// removes these links itself, as it is switched on and off and its meter point moves.
//
// Parameters (method 4096 + n): 0 meter point type, 1 meter point index, 2 gain
// differential, 3 gap threshold, 4 gap time, 5 minimum gain, 6 maximum gain, 7 rate,
// 8 enabled, 9 controlled gain (read-out), 10 programme meter, 11 ambient meter, 12 sampling
// (read-out). The differential and the threshold are kept on the meter scale, 18 dB (4608)
// away from the parameters' scale, and the rate as a step in gain-word units per update.
// Status record (version 1, 16 bytes): version, type, index, stored differential, stored
// threshold, gap time (word), minimum, maximum, rate step, enabled; the stored forms travel.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cAmbientNoiseCompensator : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 13;
    static constexpr UWORD SENTINEL_BEGINNING = 41411;
    static constexpr UWORD SENTINEL_END = 45989;
    static constexpr UBYTE VERSION1 = 1;
    static constexpr int STATUS_LENGTH = 16;
    static constexpr SLONG METER_SCALE_OFFSET = 4608;   // 18 dB between the parameters' and the meters' scale
    static constexpr SLONG RATE_DIVISOR = 50;

    enum eParameter : UWORD {
        METER_POINT_TYPE = 0,
        METER_POINT_INDEX = 1,
        GAIN_DIFFERENTIAL = 2,
        GAP_THRESHOLD = 3,
        GAP_TIME = 4,
        MINIMUM_GAIN = 5,
        MAXIMUM_GAIN = 6,
        RATE = 7,
        ENABLED = 8,
        CONTROLLED_GAIN = 9,
        PROGRAMME_METER = 10,
        AMBIENT_METER = 11,
        SAMPLING = 12,
    };

    // Defaults, in their stored forms.
    static constexpr ULONG DEFAULT_TYPE = 1;
    static constexpr UBYTE DEFAULT_INDEX = 0;
    static constexpr SWORD DEFAULT_DIFFERENTIAL = -7168;   // +10 dB
    static constexpr SWORD DEFAULT_THRESHOLD = -17408;     // -50 dB
    static constexpr UBYTE DEFAULT_GAP_TIME = 12;
    static constexpr UWORD DEFAULT_MINIMUM = 22528;        // -40 dB
    static constexpr UWORD DEFAULT_MAXIMUM = 34048;        // +5 dB
    static constexpr SWORD DEFAULT_RATE = 51;              // +10 dB

    cAmbientNoiseCompensator(char const* name, cNonVolatileStorageManager& storage, UBYTE zone,
                             cMixerConfigurationBase& configuration);
    ~cAmbientNoiseCompensator() override;

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // After a mixer-configuration change or a zone pair's stereo change: a meter point the
    // configuration no longer has switches the compensator off; the links follow whether the
    // zone still takes compensation.
    void ValidateSettings();
    // The defaults (compensation off, so without links), announced.
    void Reset();
    void InformObjectsOfNewSettings();
    // The two meter inputs (the first word of parameters 11 and 10).
    void AmbientMeter(SWORD level);
    void ProgramGapMeter(SWORD level);
    void ForwardSampling();
    void SendGainControlMessage();

    // A meter point a compensator may take: input meters (types 1, 2, 4) of an input the unit
    // has, zone meters (types 11, 14, 18) of a configured zone.
    static bool IsValidMeteringPoint(ULONG type, UBYTE index, cMixerConfigurationBase const& configuration);
    // The step of a rate parameter's gain: gain / 50 toward zero, 1 for gains within +-49;
    // 0 or less for a gain that would move the controlled gain the wrong way.
    static SLONG RateStepOfGain(GAIN gain);

    ULONG GetMeteringPointType() const;
    UBYTE GetMeteringPointIndex() const { return *mIndex; }
    SWORD GetStoredDifferential() const;
    SWORD GetStoredThreshold() const;
    UBYTE GetGapTime() const { return *mGapTime; }
    UWORD GetMinimumGain() const;
    UWORD GetMaximumGain() const;
    SWORD GetRateStep() const;
    bool IsEnabled() const { return *mEnabled != 0; }
    bool IsDisabled() const { return mDisabled; }
    bool IsSampling() const { return mSampling; }
    UBYTE GetGapCountdown() const { return mGapCountdown; }
    UWORD GetControlledGain() const { return mControlledGain; }
    SWORD GetAmbientLevel() const { return mAmbientLevel; }
    UBYTE GetZone() const { return mZone; }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }
    bool HasMeterLinks() const { return mProgrammeLink != 0; }
    bool HasGainLink() const { return mGainLinked; }
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;

private:
    bool ShouldANCBeDisabled() const;
    bool Active() const { return IsEnabled() && !mDisabled; }
    // An invalid meter point becomes type 1, index 0 and switches the compensator off.
    void ValdiateAmbientMeteringPoint();
    void WriteDefaults();
    void StoreType(ULONG type);
    void StoreDifferential(SWORD stored);
    void StoreThreshold(SWORD stored);
    void StoreMinimum(UWORD word);
    void StoreMaximum(UWORD word);
    void StoreRate(SWORD step);
    void StoreEnabled(bool on);
    // The controlled gain held to the minimum and maximum (the maximum wins when the two cross).
    UWORD Limited(UWORD word) const;
    // Takes the limits again; true when the controlled gain moved.
    bool LimitControlledGain();
    // The links as the settings want them: made while on and taking compensation, else none.
    void UpdateLinks();
    void CreateMeteringAssignments(bool remove);
    void CreateRemoveGainElementAssignments(bool remove);
    void ClearMeterDisplays();
    void InformMeterPair(UWORD parameter, SWORD first, SWORD second);

    UBYTE mZone;
    cMixerConfigurationBase& mConfiguration;
    cStoredCells mCells;
    UBYTE* mType;
    UBYTE* mIndex;
    UBYTE* mDifferential;
    UBYTE* mThreshold;
    UBYTE* mGapTime;
    UBYTE* mMinimum;
    UBYTE* mMaximum;
    UBYTE* mRate;
    UBYTE* mEnabled;
    bool mDisabled = false;
    bool mSampling = false;
    UBYTE mGapCountdown = 0;
    UWORD mControlledGain = DEFAULT_MINIMUM;
    SWORD mAmbientLevel = -32767;
    // The repeater's meter parameters linked to this object (0: none), so that exactly those
    // links are taken down again whatever the settings became meanwhile.
    UWORD mAmbientLink = 0;
    UWORD mProgrammeLink = 0;
    bool mGainLinked = false;
};
