#pragma once
// The patch-bay grid of the I/O page. For one family of patch points at a time it shows which
// source feeds each patch point, patches or unpatches with a click or a dragged line, and
// follows every change the unit or another page makes. The patch tables are the channel
// mapper manager's: the grid reads them, writes them through it, and hears of every change
// from its PatchSourceChanged.
//
// Five modes: input channels from one source family (rows are the inputs, a stereo pair on
// one row), and zone outputs, input direct outs, monitor outputs or a tie line from a source
// family, each into one family of output patch points. There is exactly one cell per patch
// point of the shown family (cell d for patch point d), on at the row and column of its source
// when that source belongs to the grid, else hidden.
//
// The grid also carries the information popup of its headers: which source or patch point a
// header stands for, where it is patched, whether its hardware is there, and the mic-pre,
// sample-rate-converter, output sample-rate and polarity controls that belong to it. Three
// small hubs of its own are pointed at the unit object of the header each time a popup opens.
//
// GUI thread only; patch changes from the unit arrive through the manager's queued signals.
// Build it under the message-poll lock (its hubs are network objects).
#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/GridPageBackend.h"

#include <QString>
#include <QStringList>
#include <QVector>

class cParamHub;
class cParamHubBoolDriver;
class cParamHubCCDriver;
class cParamHubUBYTEDriver;

class cIOGridBackend : public cGridPageBackend
{
    Q_OBJECT
    Q_PROPERTY(QStringList inputSourceTypes READ inputSourceTypes CONSTANT)
    Q_PROPERTY(QStringList inputTopTitles READ inputTopTitles CONSTANT)
    Q_PROPERTY(QStringList zoneTargetTypes READ zoneTargetTypes CONSTANT)
    Q_PROPERTY(QStringList zoneTopTitles READ zoneTopTitles CONSTANT)
    Q_PROPERTY(QStringList directOutTargetTypes READ directOutTargetTypes CONSTANT)
    Q_PROPERTY(QStringList directOutTopTitles READ directOutTopTitles CONSTANT)
    Q_PROPERTY(QStringList listenTargetTypes READ listenTargetTypes CONSTANT)
    Q_PROPERTY(QStringList listenTopTitles READ listenTopTitles CONSTANT)

    Q_PROPERTY(QString popupTitle READ popupTitle NOTIFY popupDetailsChanged)
    Q_PROPERTY(QString popupInfo READ popupInfo NOTIFY popupDetailsChanged)
    Q_PROPERTY(int popupChannel READ popupChannel NOTIFY popupDetailsChanged)
    Q_PROPERTY(bool popupOutputSRCSharedPair READ popupOutputSRCSharedPair NOTIFY popupDetailsChanged)
    Q_PROPERTY(bool popupOutputSRCSharedPort READ popupOutputSRCSharedPort NOTIFY popupDetailsChanged)
    Q_PROPERTY(cParamHubBoolDriver* popupOutputPolarityDriver READ popupOutputPolarityDriver NOTIFY popupDetailsChanged)
    Q_PROPERTY(cParamHubUBYTEDriver* popupOutputSampleRateDriver READ popupOutputSampleRateDriver NOTIFY popupDetailsChanged)
    Q_PROPERTY(cParamHubBoolDriver* popupSRCBypassDriver READ popupSRCBypassDriver NOTIFY popupDetailsChanged)
    Q_PROPERTY(cParamHubBoolDriver* popupMicPrePadDriver READ popupMicPrePadDriver NOTIFY popupDetailsChanged)
    Q_PROPERTY(cParamHubBoolDriver* popupMicPre48VDriver READ popupMicPre48VDriver NOTIFY popupDetailsChanged)
    Q_PROPERTY(cParamHubCCDriver* popupMicPreGainDriver READ popupMicPreGainDriver NOTIFY popupDetailsChanged)
public:
    using ePatchType = cChannelMapperDiscovery::ePatchType;
    static constexpr int NO_PATCH_POINT = cChannelMapperDiscovery::NUMBER_OF_PATCH_TYPES;
    // Zone rows of crossover ways carry zone x 256 + 64 + way as their index.
    static constexpr int XOVER_ROW_OFFSET = 64;
    static constexpr UWORD MIC_PRE_GAIN_MIN = 34048;   // +5 dB
    static constexpr UWORD MIC_PRE_GAIN_MAX = 48128;   // +60 dB

    explicit cIOGridBackend(cSystemManager& systemManager);
    ~cIOGridBackend() override;

    // ---- modes: the type names as the page shows them; a name not offered is logged and
    // the mode stays. Each rebuilds at once while the grid shows.
    Q_INVOKABLE void setForInput(QString const& sourceType);
    Q_INVOKABLE void setForZone(QString const& targetType);
    Q_INVOKABLE void setForDirectOut(QString const& targetType);
    Q_INVOKABLE void setForListenOut(QString const& targetType);
    Q_INVOKABLE void setForTieLine(QString const& sourceType, QString const& targetType);
    // The same with values; a combination that is none of the five modes is logged and refused.
    bool SetMode(ePatchType patchType, eAudioSourceType sourceType, bool tieLine);
    ePatchType PatchType() const { return mPatchType; }
    eAudioSourceType SourceType() const { return mSourceType; }
    bool RowsArePatchPoints() const { return mRowsArePatchPoints; }
    bool TieLineMode() const { return mTieLine; }
    QVector<int> const& RowStarts() const { return mRowStarts; }

    // ---- the lists the page offers (built on each read; the n-th type and title belong together)
    QStringList inputSourceTypes() const;
    QStringList inputTopTitles() const;
    QStringList zoneTargetTypes() const;
    QStringList zoneTopTitles() const;
    QStringList directOutTargetTypes() const { return zoneTargetTypes(); }
    QStringList directOutTopTitles() const { return zoneTopTitles(); }
    QStringList listenTargetTypes() const;
    QStringList listenTopTitles() const;

    // ---- the grid's rules
    bool shiftLineForbidRowDupes() const override { return mRowsArePatchPoints; }
    bool shiftLineForbidColumnDupes() const override { return !mRowsArePatchPoints; }
    bool shiftBoxPermitted() const override { return false; }

    // ---- the information popup
    // Sets up the popup for one header item; true when it stands for a source or a patch point.
    Q_INVOKABLE bool preparePopup(int audioSourceType, int audioSourceChannel, int patchType, int patchChannel);
    Q_INVOKABLE void popupClosed();
    QString popupTitle() const;
    QString popupInfo() const;
    int popupChannel() const;
    bool popupOutputSRCSharedPair() const;
    bool popupOutputSRCSharedPort() const;
    cParamHubBoolDriver* popupOutputPolarityDriver() const;
    cParamHubUBYTEDriver* popupOutputSampleRateDriver() const;
    cParamHubBoolDriver* popupSRCBypassDriver() const;
    cParamHubBoolDriver* popupMicPrePadDriver() const;
    cParamHubBoolDriver* popupMicPre48VDriver() const;
    cParamHubCCDriver* popupMicPreGainDriver() const;
    bool PopupMicPreRequired() const;
    bool PopupSRCBypassRequired() const;
    bool PopupOutputSampleRateRequired() const;
    sAudioSource PopupSource() const { return mPopupSource; }
    int PopupPatchType() const { return mPopupPatchType; }
    int PopupPatchChannel() const { return mPopupPatchChannel; }
    cParamHub* MicPreHub() const { return mMicPreHub; }
    cParamHub* SRCBypassHub() const { return mSRCBypassHub; }
    cParamHub* DigitalOutHub() const { return mDigitalOutHub; }

    // Retires the popup hubs and deletes the grid later.
    void UnregisterAndDeleteLater();

public slots:
    // A patch point's source changed (the channel mapper manager); the prior source is not used.
    void PatchSourceChanged(int patchType, int index, int sourceType, int sourceNumber, int priorSourceType,
                            int priorSourceNumber);

signals:
    void popupDetailsChanged();

protected:
    void BuildCurrentMode() override;
    bool CellClicked(int row, int column) override;
    void SetCellValue(int row, int column, bool on) override;
    bool CellValue(int row, int column) const override;

private:
    enum eMode { MODE_INPUT, MODE_ZONES, MODE_DIRECT_OUTS, MODE_MONITOR_OUTS, MODE_TIE_LINES, MODE_NONE };
    eMode ModeOf(ePatchType patchType, eAudioSourceType sourceType, bool tieLine) const;
    eMode Mode() const { return ModeOf(mPatchType, mSourceType, mTieLine); }
    void ApplyMode(ePatchType patchType, eAudioSourceType sourceType, bool tieLine);
    // Patch points and sources of the current mode (bounded by the manager's tables).
    int NumberOfPatchPoints() const;
    int NumberOfSources() const;
    // Where the cell of patch point d is drawn for that source; false when the grid does not
    // show that source (the cell is hidden).
    bool PlaceFor(int patchPoint, sAudioSource source, int& row, int& column) const;
    // The patch point and the source a place of the grid stands for; false outside the grid.
    bool Target(int row, int column, int& patchPoint, sAudioSource& source) const;
    void Patch(int patchPoint, sAudioSource source);
    sAudioSource SourceOf(int patchPoint) const;
    void PlaceCell(cIOGridCellBackend& cell, int patchPoint, sAudioSource source);

    // The axis items of the mode being built, counted: the models take them only once the
    // build is done, and the cells are placed before that.
    cIOGridLeftAxisItemBackend* AddRow(int index, QString const& label, QString const& name, bool hasColour = false,
                                       QColor const& colour = QColor());
    cIOGridTopAxisItemBackend* AddColumn(int index, QString const& label, QString const& name);
    void BuildZoneRows();
    void BuildInputRows(bool directOuts);
    void BuildPatchColumns(int count);
    void BuildSourceColumns(int count);
    void BuildPatchRows(int count);

    int PopupInputType() const;
    bool PopupHasSource() const { return mPopupSource.mSourceType != AUDIO_SOURCE_NONE; }
    bool PopupHasPatchPoint() const { return mPopupPatchType >= 0 && mPopupPatchType < NO_PATCH_POINT; }
    void RetargetPopupHub(cParamHub* hub, char const* format, int number);

    ePatchType mPatchType = cChannelMapperDiscovery::INPUT_CHANNEL_PATCH;
    eAudioSourceType mSourceType = AUDIO_SOURCE_LOCAL_INPUT;
    bool mRowsArePatchPoints = true;
    bool mTieLine = false;
    QVector<int> mRowStarts;
    int mRowCount = 0;
    int mColumnCount = 0;

    cParamHub* mMicPreHub = nullptr;
    cParamHub* mSRCBypassHub = nullptr;
    cParamHub* mDigitalOutHub = nullptr;
    cParamHubBoolDriver* mPadDriver = nullptr;
    cParamHubBoolDriver* mPhantomDriver = nullptr;
    cParamHubCCDriver* mGainDriver = nullptr;
    cParamHubBoolDriver* mSRCBypassDriver = nullptr;
    cParamHubUBYTEDriver* mSampleRateDriver = nullptr;
    sAudioSource mPopupSource;
    int mPopupPatchType = NO_PATCH_POINT;
    int mPopupPatchChannel = -1;
    bool mRetired = false;
};
