/*
 * Holds a read-only snapshot of one expander device for the page. The creator fills an sTexts and
 * moves it into the constructor, and the getters return its fields. There is no setter or change
 * signal, so new values need a new object.
 */
#pragma once
// One device of the expander status page, with its texts ready to show. Made afresh on
// every change of the link's records, so every property is constant.
#include <QObject>
#include <QString>
#include <QStringList>

class cTavlexDeviceStatusBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString productType READ productType CONSTANT)
    Q_PROPERTY(QString deviceType READ deviceType CONSTANT)
    Q_PROPERTY(QStringList ioCardDescriptions READ ioCardDescriptions CONSTANT)
    Q_PROPERTY(QString updateState READ updateState CONSTANT)
    Q_PROPERTY(bool showAudioSyncLocked READ showAudioSyncLocked CONSTANT)
    Q_PROPERTY(bool audioSyncLocked READ audioSyncLocked CONSTANT)
    Q_PROPERTY(bool showPSUStatus READ showPSUStatus CONSTANT)
    Q_PROPERTY(bool psu1Good READ psu1Good CONSTANT)
    Q_PROPERTY(bool psu2Present READ psu2Present CONSTANT)
    Q_PROPERTY(bool psu2Good READ psu2Good CONSTANT)
    Q_PROPERTY(QString thruMode READ thruMode CONSTANT)
public:
    // Flags start false and texts empty, so a creator sets only what applies to its kind of device
    // and the rest stays hidden.
    struct sTexts
    {
        QString productType;
        QString deviceType;
        QStringList ioCardDescriptions;
        QString updateState;
        // This flag says whether a lock state applies to the device, the next one what that state
        // is. An unlocked device counts against the link only when both are looked at together.
        bool showAudioSyncLocked = false;
        bool audioSyncLocked = false;
        bool showPSUStatus = false;
        bool psu1Good = false;
        bool psu2Present = false;
        bool psu2Good = false;
        QString thruMode;
    };
    // Taken by value so that the caller can move its texts in without copying the strings.
    explicit cTavlexDeviceStatusBackend(sTexts texts, QObject* parent = nullptr)
        : QObject(parent), mTexts(std::move(texts))
    {
    }

    QString productType() const { return mTexts.productType; }
    QString deviceType() const { return mTexts.deviceType; }
    QStringList ioCardDescriptions() const { return mTexts.ioCardDescriptions; }
    QString updateState() const { return mTexts.updateState; }
    bool showAudioSyncLocked() const { return mTexts.showAudioSyncLocked; }
    bool audioSyncLocked() const { return mTexts.audioSyncLocked; }
    bool showPSUStatus() const { return mTexts.showPSUStatus; }
    bool psu1Good() const { return mTexts.psu1Good; }
    bool psu2Present() const { return mTexts.psu2Present; }
    bool psu2Good() const { return mTexts.psu2Good; }
    QString thruMode() const { return mTexts.thruMode; }

private:
    // Const, which backs the CONSTANT properties: QML does not watch those for changes.
    sTexts const mTexts;
};
