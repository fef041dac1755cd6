#pragma once
// What every channel strip of the mixer pages has, input or zone: its 0-based channel, its
// place in a stereo pair (the even channel is the left half and carries the controls, the odd
// one the right half), its name and colour on the system manager's names-and-colours hub, the
// mute and fader drivers it borrows from the mixer hub, and the strip's insert change count
// and input-to-zone crosspoints.
//
// The strips are QObject children of the system manager and never owned by QML. Borrowed
// drivers belong to the system hubs: a strip never deletes them.
#include "SystemManager/ParamHub.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

class cSystemManager;
class cZoneInputCrossBackend;

class cChannelStripBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int channelNumber READ channelNumber CONSTANT)
    Q_PROPERTY(bool isStereoLHS READ isStereoLHS NOTIFY isStereoLHSChanged)
    Q_PROPERTY(bool isStereoRHS READ isStereoRHS NOTIFY isStereoRHSChanged)
    Q_PROPERTY(bool isInputChannel READ isInputChannel CONSTANT)
    Q_PROPERTY(bool isZoneChannel READ isZoneChannel CONSTANT)
    Q_PROPERTY(bool isZoneInputCross READ isZoneInputCross CONSTANT)
    Q_PROPERTY(bool isZoneZoneCross READ isZoneZoneCross CONSTANT)
    Q_PROPERTY(bool isZoneExpanderCross READ isZoneExpanderCross CONSTANT)
    Q_PROPERTY(bool isGroup READ isGroup CONSTANT)
    Q_PROPERTY(QColor colour READ colour NOTIFY colourChanged)
    Q_PROPERTY(int colourIndex READ colourIndex WRITE setColourIndex NOTIFY colourChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString numberedName READ numberedName NOTIFY nameChanged)
    Q_PROPERTY(cParamHubBoolDriver* muteSwitchDriver READ muteSwitchDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* faderDriver READ faderDriver CONSTANT)
public:
    // The eight channel colours are 0..7.
    static constexpr int COLOUR_COUNT = 8;

    ~cChannelStripBackend() override;

    int channelNumber() const { return mChannel; }
    bool isStereoLHS() const { return mStereoLHS; }
    bool isStereoRHS() const { return mStereoRHS; }
    virtual bool isInputChannel() const { return false; }
    virtual bool isZoneChannel() const { return false; }
    bool isZoneInputCross() const { return false; }
    bool isZoneZoneCross() const { return false; }
    bool isZoneExpanderCross() const { return false; }
    bool isGroup() const { return false; }

    // The name driver's text (empty without one).
    QString name() const;
    // Sent on the next action tick.
    void setName(QString const& name);
    // The colour driver's index (0 without one).
    int colourIndex() const;
    // An index outside 0..7 is logged and ignored.
    void setColourIndex(int index);
    QColor colour() const;
    // "%1: name", "%1/%2: name" for the left half of a pair; a right half shows its partner's.
    QString numberedName() const;

    cParamHubBoolDriver* muteSwitchDriver() const { return mMuteDriver; }
    cParamHubCCDriver* faderDriver() const { return mFaderDriver; }
    cParamHubStringDriver* NameDriver() const { return mNameDriver; }
    cParamHubUBYTEDriver* ColourDriver() const { return mColourDriver; }

    cSystemManager& SystemManager() const { return mSystemManager; }
    // The other channel of this pair position (inputs or mixes 2k and 2k+1), or null.
    cChannelStripBackend* PairPartner() const { return mPartner; }

    // The inserts of the channel may have changed: counted and signalled; a right half of a
    // stereo pair tells its left half as well.
    virtual void NotifyInsertsChanged();
    int InsertChanges() const { return mInsertChanges; }
    QList<cZoneInputCrossBackend*> const& CrosspointBackends() const { return mCrosspoints; }

signals:
    void isStereoLHSChanged();
    void isStereoRHSChanged();
    void colourChanged();
    void nameChanged();
    void insertsChanged();

public slots:
    void colourChangedSlot();
    void nameChangedSlot();

protected:
    cChannelStripBackend(cSystemManager& systemManager, int channel);

    // Borrows the name (nameBase + channel) and colour (colourBase + channel) drivers of a
    // names-and-colours hub and follows them. Without a hub the strip has neither (logged).
    void BorrowNameAndColour(cParamHub* hub, UWORD nameBase, UWORD colourBase);
    // Tells the system manager that this strip's name or colour changed.
    virtual void NameOrColourChanged() {}
    // Pairs this strip with the one before it (both point at each other).
    void PairWith(cChannelStripBackend* left);

    cSystemManager& mSystemManager;
    int const mChannel;
    bool mStereoLHS = false;
    bool mStereoRHS = false;
    cChannelStripBackend* mPartner = nullptr;
    cParamHubBoolDriver* mMuteDriver = nullptr;
    cParamHubCCDriver* mFaderDriver = nullptr;
    cParamHubStringDriver* mNameDriver = nullptr;
    cParamHubUBYTEDriver* mColourDriver = nullptr;
    int mInsertChanges = 0;
    QList<cZoneInputCrossBackend*> mCrosspoints;
};
