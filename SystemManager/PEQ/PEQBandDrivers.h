#pragma once
// One band of a parametric EQ as its page binds it: the band's type, frequency, width, gain
// and bypass drivers, all borrowed from the PEQ's hub (which owns them), and the type as the
// position among the seven types the PEQ form offers.
#include "SystemManager/QObjectCppOwned.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QList>

class cParamHub;
class cParamHubBoolDriver;
class cParamHubCCDriver;
class cParamHubRangeDriver;
class cParamHubUBYTEDriver;

class cPEQBandDrivers : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(cParamHubUBYTEDriver* bandTypeDriver READ bandTypeDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* frequencyDriver READ frequencyDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* widthDriver READ widthDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* gainDriver READ gainDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* bypassDriver READ bypassDriver CONSTANT)
    Q_PROPERTY(int peqTypeValue READ peqTypeValue WRITE setPEQTypeValue NOTIFY peqTypeValueChanged)
public:
    // Hub parameters of band n: gain 0x1006 + n, frequency 0x100E + n, width 0x1016 + n, type
    // 0x101E + n, bypass 0x1026 + n, and the ranges the unit sends for the frequency
    // (0x102E + n) and the width (0x1036 + n).
    static constexpr UWORD GAIN_BASE = 0x1006;
    static constexpr UWORD FREQUENCY_BASE = 0x100E;
    static constexpr UWORD WIDTH_BASE = 0x1016;
    static constexpr UWORD TYPE_BASE = 0x101E;
    static constexpr UWORD BYPASS_BASE = 0x1026;
    static constexpr UWORD FREQUENCY_RANGE_BASE = 0x102E;
    static constexpr UWORD WIDTH_RANGE_BASE = 0x1036;
    static constexpr UWORD GAIN_MIN = 28928;    // -15 dB
    static constexpr UWORD GAIN_MAX = 36608;    // +15 dB
    static constexpr UWORD WIDTH_MIN = 128;     // 0.5
    static constexpr UWORD WIDTH_MAX = 1536;    // 6.0

    // The filter types of the form's choices, in their order.
    static QList<int> const mPEQTypeValues;

    cPEQBandDrivers(cParamHub& hub, int band, UWORD freqMin, UWORD freqMax, QObject* parent);
    ~cPEQBandDrivers() override;

    int band() const { return mBand; }
    cParamHubUBYTEDriver* bandTypeDriver() const { return mType; }
    cParamHubCCDriver* frequencyDriver() const { return mFrequency; }
    cParamHubCCDriver* widthDriver() const { return mWidth; }
    cParamHubCCDriver* gainDriver() const { return mGain; }
    cParamHubBoolDriver* bypassDriver() const { return mBypass; }

    // The type's position among the form's choices; -1 for a type the form does not offer.
    int peqTypeValue() const;
    // Sets the type of choice index; an index outside the choices is ignored (logged).
    void setPEQTypeValue(int index);
    // Takes the other band's type, frequency, width and gain (not its bypass).
    void CopyFrom(cPEQBandDrivers const* other);

signals:
    void peqTypeValueChanged();

private:
    int mBand;
    cParamHubUBYTEDriver* mType = nullptr;
    cParamHubCCDriver* mFrequency = nullptr;
    cParamHubCCDriver* mWidth = nullptr;
    cParamHubCCDriver* mGain = nullptr;
    cParamHubBoolDriver* mBypass = nullptr;
    cParamHubRangeDriver* mFrequencyRange = nullptr;
    cParamHubRangeDriver* mWidthRange = nullptr;
};
