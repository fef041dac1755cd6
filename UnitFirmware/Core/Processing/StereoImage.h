#pragma once
// The stereo image of an input channel ("Stereo Image Input Channel %02d"): two gains on the
// input processor, the channel's direct gain (its own input) and its cross gain (the other
// input of its pair). For a stereo pair, width (0-100) and mode give both sides their
// gains; a mono input keeps direct unity and cross off. The driver knows which side of the
// pair it is. "Stereo Image Input Channel %02d - Intermediate", one per stereo input pair,
// gives the pages one width and one mode for both sides.
//
// Parameters: 0 (4096) width, 1 (4097) mode (eStereoImageMode). Status record (version 1,
// 4 bytes): version, width, mode.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cFPGAAudioProc;
class cNonVolatileStorageManager;
class cStereoImageDriver;

enum eStereoImageMode : UBYTE {
    STEREO_IMAGE_LR = 0,           // "L / R"
    STEREO_IMAGE_RL = 1,           // "R / L"
    STEREO_IMAGE_L_INVERTED = 2,   // "L -Pol / R"
    STEREO_IMAGE_R_INVERTED = 3,   // "R -Pol / L"
    STEREO_IMAGE_MONO = 4,         // "Mono"
    STEREO_IMAGE_LL = 5,           // "L / L"
    STEREO_IMAGE_RR = 6,           // "R / R"
    STEREO_IMAGE_MS = 7,           // "M / S"
};

class cStereoImage : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 2;
    static constexpr UWORD SENTINEL_BEGINNING = 11093;   // 0x2B55
    static constexpr UWORD SENTINEL_END = 38769;         // 0x9771
    static constexpr UBYTE STEREO_IMAGE_VERSION1 = 1;
    static constexpr int STATUS_LENGTH = 4;
    static constexpr UWORD DEFAULT_WIDTH = 100;

    enum eParameter : UWORD { WIDTH = 0, MODE = 1 };

    cStereoImage(char const* name, cStereoImageDriver* driver, cNonVolatileStorageManager* storage, UBYTE channel,
                 bool stereo, bool forceDefaults);
    ~cStereoImage() override;

    // Width 100 and mode 0, applied and sent.
    void LoadDefaults();
    void Reset() { LoadDefaults(); }
    void SetWidth(UWORD width);
    void SetMode(UBYTE mode);
    void InformObjectsOfNewSettings();
    // A change of pairing starts the image from width 100 and mode 0.
    void SetStereo(bool stereo);

    UWORD GetWidth() const;
    UBYTE GetMode() const { return *mMode; }
    bool IsStereo() const { return mStereo; }
    UBYTE GetChannel() const { return mChannel; }
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;

private:
    void StoreDefaults();
    void UpdateDriver();

    cStereoImageDriver* mDriver;
    UBYTE mChannel;
    bool mStereo;
    cStoredCells mCells;
    UBYTE* mWidth;
    UBYTE* mMode;
};

class cStereoImageDriver : public cSingleObjectBlock<cStereoImage>
{
public:
    static constexpr UWORD MAX_WIDTH = 100;
    // The mono sum on both paths (-6.02 dB).
    static constexpr SWORD MONO_GAIN = -1541;

    cStereoImageDriver(char const* name, bool left, cNonVolatileStorageManager* storage, UBYTE channel,
                       cFPGAAudioProc* processor, UWORD directAddress, UWORD crossAddress, bool stereo,
                       bool forceDefaults = false);

    // Writes this side's direct and cross coefficients for a width and mode.
    void SetStereoImage(UWORD width, UBYTE mode);
    // Writes a direct and a cross gain as they are (a mono input: 0 dB and off).
    void WriteGains(SWORD direct, SWORD cross);

    // This side's direct and cross coefficient words for a width (0-100) and a mode (0-7).
    static void Coefficients(bool left, UWORD width, UBYTE mode, SLONG& direct, SLONG& cross);
    // The gain tables by width, 1/256 dB: D direct, C cross, S side.
    static SWORD DirectGain(UWORD width);
    static SWORD CrossGain(UWORD width);
    static SWORD SideGain(UWORD width);

    bool IsLeft() const { return mLeft; }
    cStereoImage* GetStereoImage() const { return mObject; }
    UWORD GetDirectAddress() const { return mDirectAddress; }
    UWORD GetCrossAddress() const { return mCrossAddress; }

private:
    void Write(SLONG direct, SLONG cross);

    bool mLeft;
    cFPGAAudioProc* mProcessor;
    UWORD mDirectAddress;
    UWORD mCrossAddress;
};

// "Stereo Image Input Channel %02d - Intermediate": one width and one mode for both sides
// of an input pair. Pages use 4097 and 4098; 4099-4102 are linked both ways to the width and
// mode of the left and of the right channel's stereo image. The right side follows the left.
class cStereoImageIntermediate : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 7;

    enum eParameter : UWORD {
        WIDTH = 1,
        MODE = 2,
        LEFT_WIDTH = 3,
        LEFT_MODE = 4,
        RIGHT_WIDTH = 5,
        RIGHT_MODE = 6,
    };

    // input: the pair's left channel, from 0.
    cStereoImageIntermediate(char const* name, UBYTE input);
    ~cStereoImageIntermediate() override;

    // As the handlers for 4097-4102 do, without the incoming message.
    void NewWidth(UWORD width);
    void NewMode(UBYTE mode);
    void NewLeftWidth(UWORD width);
    void NewLeftMode(UBYTE mode);
    void NewRightWidth(UWORD width);
    void NewRightMode(UBYTE mode);

    // 4099-4102 are the channel objects' own links: nobody syncs to them.
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    UWORD GetWidth() const { return mWidth; }
    UBYTE GetMode() const { return mMode; }
    UBYTE GetInput() const { return mInput; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;

private:
    void CreateAssignments();

    UBYTE mInput;
    UWORD mWidth = cStereoImage::DEFAULT_WIDTH;
    UBYTE mMode = STEREO_IMAGE_LR;
};
