#pragma once
// A PEQ band of the graph: a filter type with its gain, frequency and width. When the graph's
// driver knows the digital section its unit runs for the band (a unit PEQ does), the band
// draws that section's response at each pixel column; otherwise an analogue second-order
// sketch of the type. Drags move frequency and, for the types with gain control, gain; a
// pinch changes the width.
#include "SystemManager/PEQ/PEQQmlBandBase2.h"

#include <vector>

class cPEQQmlBand2 : public cPEQQmlBandBase2
{
    Q_OBJECT
    Q_PROPERTY(int type READ type WRITE setType NOTIFY typeChanged)
public:
    explicit cPEQQmlBand2(QObject* parent = nullptr);
    ~cPEQQmlBand2() override;

    int type() const { return mType; }
    // From QML: stores the type and moves the handle (the curve follows at the next change).
    void setType(int type);

    void setDragPos(int x, int y) override;
    void setPinchDelta(double millimetres) override;
    void UpdateSPlaneCalculation() override;
    // From the driver: stores the type and marks the band dirty.
    void SetType(UBYTE type) override;
    UBYTE GetType() override { return static_cast<UBYTE>(mType); }
    // Bells and shelves (types below 4).
    bool TypeHasGainControl() const override { return mType < 4; }

    // Whether the last response came from the unit's own section.
    bool DrewUnitSection() const { return mDrewUnitSection; }

signals:
    void typeChanged(int type);

private:
    void AnalogueResponse();
    // The digital section's level at each column.
    void SectionResponse(struct sPEQBandSection const& section, std::vector<double>& levels);

    int mType = 0;
    bool mDrewUnitSection = false;
    // sin^2(wT/2) of each column at the rate it was computed for.
    double mColumnsRate = 0.0;
    std::vector<double> mPhi;
};
