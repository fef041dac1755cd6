#pragma once
// What a row item and a column item of a grid page have in common: the backend's own number
// for the row or column, its texts and border colour, and the audio source or patch point it
// stands for (or neither), from which the control's header shading follows the hardware.
// The application owns the items (QML never deletes them); their parent is the grid's axis
// list model. GUI thread only.
#include "Common/ChannelMapperDiscovery.h"

#include <QColor>
#include <QObject>
#include <QString>

class cSystemManager;

class cIOGridAxisItemBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool hasColour READ hasColour CONSTANT)
    Q_PROPERTY(QColor colour READ colour CONSTANT)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(int audioSourceType READ audioSourceType NOTIFY audioConfigChanged)
    Q_PROPERTY(int audioSourceChannel READ audioSourceChannel NOTIFY audioConfigChanged)
    Q_PROPERTY(int patchType READ patchType NOTIFY audioConfigChanged)
    Q_PROPERTY(int patchChannel READ patchChannel NOTIFY audioConfigChanged)
public:
    static constexpr int NO_PATCH_CHANNEL = -1;

    int index() const { return mIndex; }
    QString label() const { return mLabel; }
    QString name() const { return mName; }
    bool hasColour() const { return mHasColour; }
    QColor colour() const { return mColour; }
    // Worked out on every read: a source asks whether it is on the unit now, a patch point
    // whether its output exists now; an item that stands for neither is always available,
    // and so is everything while the unit's channel status is not known.
    bool available() const;
    sAudioSource AudioSource() const { return mAudioSource; }
    int audioSourceType() const { return mAudioSource.mSourceType; }
    int audioSourceChannel() const { return mAudioSource.mSourceNumber; }
    int patchType() const { return mPatchType; }
    int patchChannel() const { return mPatchChannel; }

    // Each stores its value, emits audioConfigChanged and makes availableChanged follow the
    // channel status signals that concern a source or a patch point.
    void SetAudioSource(sAudioSource source);
    void SetPatchInfo(cChannelMapperDiscovery::ePatchType patchType, int patchChannel);

signals:
    void availableChanged();
    void audioConfigChanged();

protected:
    // An empty label becomes the decimal index + 1; an invalid colour when hasColour is false.
    cIOGridAxisItemBackend(QObject* parent, cSystemManager& systemManager, int index, QString const& label,
                           QString const& name, bool hasColour, QColor const& colour);

private:
    void FollowStatus(bool sources);

    cSystemManager& mSystemManager;
    int const mIndex;
    bool const mHasColour;
    QColor const mColour;
    QString const mLabel;
    QString const mName;
    sAudioSource mAudioSource;
    cChannelMapperDiscovery::ePatchType mPatchType = cChannelMapperDiscovery::NUMBER_OF_PATCH_TYPES;
    int mPatchChannel = NO_PATCH_CHANNEL;
    bool mFollowsSources = false;
    bool mFollowsOutputs = false;
};
