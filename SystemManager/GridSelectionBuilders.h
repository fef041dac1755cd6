#pragma once
// The grid-selection builders of the system manager: they fill grid-selection dialog models
// (QtGUIComponents/GridSelectionBackend.h) from the connected unit's data for the pages that
// let the user pick a scene, a stored track, a number, or the outputs whose polarity is
// inverted. Every dialog is made without a parent and handed to the caller; a dialog handed
// to QML belongs to the engine from then on.
//
// The output polarities live on the hub "SM Output Polarity" (268 Bool parameters on the unit
// object "Output Socket Polarity"): 12 local outputs from 0x1000, 128 Mirobus outputs from
// 0x100C, 128 I/O port outputs from 0x108C; true means the output's polarity is inverted.
//
// cSystemManager owns one of these for the connected unit and forwards its QML methods to it
// (createTrackGridSelection, createGenericNumberedGridSelection,
// createOutputPolaritySelection, gridItemsChanged, OutputPolarityDriver); it hands in the
// unit's data through the Set... calls below when it builds the unit's backends and clears
// them when it tears them down. GUI thread only.
#include "Common/ChannelMapperDiscovery.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/ParamHub.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class cGridSelectionBuilders : public QObject
{
    Q_OBJECT
public:
    // One stored audio track as the playback backend lists it.
    struct sTrack {
        QString name;
        int uniqueIndex = 0;
    };
    using tSceneHasData = std::function<bool(int sceneIndex)>;
    using tSceneLabel = std::function<QString(int sceneIndex)>;
    using tTrackList = std::function<QList<sTrack>()>;

    static constexpr int SCENE_PAGES = 10;
    static constexpr int SCENES_PER_PAGE = 50;
    static constexpr int TRACKS_PER_PAGE = 32;
    static constexpr int OUTPUT_POLARITY_PARAMETERS = 268;
    static constexpr UWORD LOCAL_OUTPUT_POLARITY_BASE = 0x1000;
    static constexpr UWORD MIROBUS_OUTPUT_POLARITY_BASE = 0x100C;
    static constexpr UWORD IO_PORT_OUTPUT_POLARITY_BASE = 0x108C;
    static char const* const OUTPUT_POLARITY_HUB_NAME;      // "SM Output Polarity"
    static char const* const OUTPUT_POLARITY_OBJECT_NAME;   // "Output Socket Polarity"

    // resultObject: the object the output-polarity dialog reports to (the system manager,
    // which forwards gridItemsChanged here); null makes this object its own result object.
    explicit cGridSelectionBuilders(QObject* resultObject = nullptr, QObject* parent = nullptr);

    // ---- the unit's data (each may be left unset: no scene has data, scene labels are the
    // bare numbers, there are no tracks, no polarity hub)
    void SetSceneSource(tSceneHasData hasData, tSceneLabel label);
    void SetTrackSource(tTrackList tracks);
    // The polarity hub (not owned), the unit's number of local outputs (at most 12) and
    // whether the unit has the Mirobus expander (64-channel unit). A null hub clears it.
    void SetOutputPolarityHub(cParamHub* hub, int numberOfLocalOutputs, bool hasMirobus);
    // Makes the polarity hub on the unit object at targetPath and asks for the Bool drivers of
    // the first numberOfLocalOutputs local outputs. Call with the message-poll lock held;
    // the caller owns the hub and retires it with UnregisterAndDeleteLater.
    static cParamHub* CreateOutputPolarityHub(char const* targetPath, int numberOfLocalOutputs);

    // ---- builders
    cGridSelectionTabsBackend* createSceneGridSelection(QString title, QObject* resultObject, int gridID,
                                                        int currentScene, bool offerNone, bool noneActive,
                                                        bool includeEmptyScenes, bool multipleSelection);
    // The three builders QML calls hand back the dialog (a cGridSelectionTabsBackend) as a
    // QObject, which QML takes whatever types its engine has registered.
    Q_INVOKABLE QObject* createTrackGridSelection(QObject* ResultObject, int GridID, int CurrentUniqueIndex);
    // Columns below 1 or a MinWidth below 0 are logged and refused (null).
    Q_INVOKABLE QObject* createGenericNumberedGridSelection(QObject* ResultObject, QString Title, int GridID, int Min,
                                                            int Max, int Columns, int CurrentValue, bool EvenOnly,
                                                            int MinWidth);
    // Null, logged, without a polarity hub.
    Q_INVOKABLE QObject* createOutputPolaritySelection();

    // The popup's result for the output-polarity dialog: one (patch type, index) pair of
    // params per state. Entries without their pair, or naming no output, are logged and
    // skipped.
    Q_INVOKABLE void gridItemsChanged(int gridType, QList<int> params, QList<bool> states);

    // The polarity driver of one output (created and linked on first request), or null for a
    // patch type other than 4, 6 or 7, an index outside that type's outputs, or no hub.
    cParamHubBoolDriver* OutputPolarityDriver(cChannelMapperDiscovery::ePatchType patchType, int index);

private:
    // Sets QML ownership on a dialog about to be returned to QML.
    static QObject* HandOver(cGridSelectionTabsBackend* dialog);

    QObject* mResultObject;
    tSceneHasData mSceneHasData;
    tSceneLabel mSceneLabel;
    tTrackList mTracks;
    QPointer<cParamHub> mPolarityHub;
    int mNumberOfLocalOutputs = 0;
    bool mHasMirobus = false;
};
