#pragma once
// The application's view of one parametric EQ of the connected unit: an input's PEQ, a zone's
// PEQ, a zone's second PEQ (the EQ form's) or a crossover way's PEQ. A private hub mirrors the
// unit's PEQ intermediate and hands out, per band, the type, frequency, width, gain and bypass
// drivers (cPEQBandDrivers) and, for the whole PEQ, the bypass driver; the PEQ graph reads and
// writes the same values through the band-indexed cPEQDriverInterface. The unit sends each
// band's frequency and width ranges, which the drivers take over. Through its reset seek object
// (named as the interface) it finds the unit's plain PEQ object, to which reset() sends the
// load-defaults request; a reset asked for while that lookup is pending goes out once it ends.
//
// The graph is told the exact section the unit runs for a band (GetBandSection): the words the
// unit's plain PEQ object last published for the band (a second hub mirrors its all-bands
// record) while the band still has the settings they came with, else the unit's own design
// for the band's settings, which is what the intermediate sends the plain object on every
// edit. So what the page draws is what the audio goes through, defaults included.
#include "SystemManager/PEQ/HubPEQDriverInterface.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <QList>

class cParamHub;
class cParamHubBoolDriver;
class cParamHubMultiValDriver;
class cPEQBandDrivers;
class cResetSeekObject;
class cSystemManager;

class cPEQBandDriverInterface : public cHubPEQDriverInterface
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> bands READ bands CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* bypassDriver READ bypassDriver CONSTANT)
public:
    enum ePEQLocation { PEQ_LOCATION_INPUT = 0, PEQ_LOCATION_ZONE = 1, PEQ_LOCATION_ZONE_SECOND = 2 };
    Q_ENUM(ePEQLocation)

    static constexpr uint BANDS = 8;
    static constexpr UWORD HUB_PARAMETERS = 62;
    static constexpr UWORD PEQ_BYPASS = 0x1003;
    // The plain object's all-bands record: 28 bytes a band, then the PEQ bypass.
    static constexpr UWORD ALL_BANDS_RECORD = 0x1001;
    static constexpr int ALL_BANDS_RECORD_LENGTH = 28 * 8 + 1;
    static constexpr UWORD FREQUENCY_MIN = 10699;   // 20 Hz
    static constexpr UWORD FREQUENCY_MAX = 56622;   // 20 kHz

    // channel: the 0-based input or zone; way: the 0-based crossover way, or -1; seekName: the
    // name of the seek object that finds the plain object. Build it with the message-poll lock
    // held (it makes network objects).
    cPEQBandDriverInterface(QObject* parent, cSystemManager& systemManager, char const* seekName,
                            ePEQLocation location, int channel, int way);
    ~cPEQBandDriverInterface() override;

    QList<QObject*> bands() const { return mBandObjects; }
    cParamHubBoolDriver* bypassDriver() const { return mBypass; }
    // Band n's drivers; null outside 0..7.
    cPEQBandDrivers* Band(int band) const;
    ePEQLocation Location() const { return mLocation; }
    int Channel() const { return mChannel; }
    int Way() const { return mWay; }
    cParamHub* Hub() const { return mHub; }
    // The mirror of the plain PEQ object's all-bands record (parameter 0x1001).
    cParamHub* WordsHub() const { return mWordsHub; }
    // Whether band's section comes from the plain object's record just now.
    bool UsesPublishedWords(uint band) const;
    // The unit objects of this PEQ, by bare name: the intermediate the hub mirrors and the plain
    // PEQ object reset() speaks to (its crossover-way name carries the zone's present way count).
    QByteArray IntermediateName() const;
    QByteArray PlainObjectName() const;
    // Where the plain object was found; 0xFFFF and 0xFFFF until then, or when it was not.
    UWORD PlainObjectConnectionId() const;
    UWORD PlainObjectHandle() const;
    // The plain object's lookup has not ended yet.
    bool IsSeekingPlainObject() const;
    // A reset waits for that lookup.
    bool IsResetPending() const;

    // Links the hub to the unit's intermediate (older links kept) and looks the plain object up.
    // Nothing once retired.
    void CreateAssignments();
    // Takes the hub and the seek object off the network at once (the owner is retired and a new
    // connection's strips take the same names); the interface itself goes with its owner.
    void Retire();
    bool IsRetired() const { return mRetired; }
    // Tells the unit's plain PEQ object to load its defaults: at once when it is found, once its
    // lookup ends while that is pending (dropped with an error if it fails). Without either
    // (never linked, or its lookup failed) nothing goes out but the error. From the GUI thread.
    Q_INVOKABLE void reset();
    // Takes the other PEQ's bypass and every band's settings (not the band bypasses).
    void CopyFrom(cPEQBandDriverInterface const* other);

    // The unit's own section for a band of this PEQ (the band's number picks the half of a
    // steep slope); false for a type the unit has no design for.
    bool GetBandSection(uint band, GAIN gain, UWORD freq, UWORD width, UBYTE type,
                        sPEQBandSection& section) const override;
    // The flat section the unit runs for a bypassed band.
    bool GetBypassedBandSection(uint band, UWORD freq, UWORD width, UBYTE type,
                                sPEQBandSection& section) const override;

protected:
    sBandDrivers BandDrivers(uint band) const override;
    cParamHubBoolDriver* FullBypassDriver() const override { return mBypass; }
    uint BandCount() const override;
    char const* FilterName() const override;

private:
    // The plain object's record, read within its length; a short one is ignored.
    void PublishedRecordChanged(QList<int> const& bytes);
    // A band whose settings now differ from its published ones no longer uses their words.
    void CheckPublished(uint band);

    struct sPublishedBand {
        bool valid = false;
        // The band's settings have been seen equal to these since they arrived: a later
        // difference is an edit, and the words are then out of date.
        bool confirmed = false;
        GAIN gain = 0;
        UWORD frequency = 0;
        UWORD width = 0;
        UBYTE type = 0;
        bool bypassed = false;
        SLONG words[5] = {};   // b0, b1, b2, a1, a2
    };
    // The published band if band's settings (bypass included) are still those it came with.
    sPublishedBand const* Published(uint band, GAIN gain, UWORD freq, UWORD width, UBYTE type, bool bypassed) const;
    // A bare unit object name from a format and this PEQ's numbers.
    QByteArray HubName() const;

    cSystemManager& mSystemManager;
    cParamHub* mHub = nullptr;
    cParamHub* mWordsHub = nullptr;
    cParamHubMultiValDriver* mRecord = nullptr;
    sPublishedBand mPublished[BANDS];
    ePEQLocation mLocation;
    int mChannel;
    int mWay;
    QList<QObject*> mBandObjects;
    QList<cPEQBandDrivers*> mBands;
    cParamHubBoolDriver* mBypass = nullptr;
    // Finds the plain object and holds a reset asked for before it is found (its state under
    // the message-poll lock).
    cResetSeekObject* mPlainObject = nullptr;
    bool mRetired = false;
};
