#pragma once
// The application's mirror of one control surface's settings object on the unit ("RP6 Manager
// %02d" and the other slot managers, "GPIO Manager", the level-sensing soft switches, "Unit
// Front Panel"). It links parameter for parameter to that object and holds a copy of every
// press, release, lamp and continuous-control record, layer by layer; it can be re-pointed at
// another slot or kind at any time. For the remote kinds it also carries the controller's
// name, network settings and auto-dim flag, and copies all settings between slots of a kind.
//
// Parameters 4096-4561. For the remote kinds 4096 is the controller's name, 4097 its network
// settings (14 bytes) and 4098 (not RPGPIO) auto dim; the press, release, lamp and continuous
// blocks follow from 4100, layer-major (element = layer x count + number), at the bases of the
// kind's table. A changed setting is sent to the mirror's own object, whose handler stores it
// and passes it on to the linked unit object, so the unit's own reports take the same path.
//
// Every record from the unit is checked before it is stored: a soft-control record shorter
// than its function's data, a continuous record shorter than 12 bytes, a name without its NUL
// or longer than 16 characters, a network record other than 14 bytes, an empty auto-dim record
// are dropped with a log entry.
//
// Threads: the handler runs on the message-poll thread and reaches the QML-visible state only
// through the queued ...InternalSignal / ...InternalSlot pairs; the setting arrays and the
// dimensions that index them are guarded by mMutex; sends from the GUI thread hold the
// message-poll lock.
#include "SystemManager/IPController/SystemManagerControllers.h"

#include "Common/SoftControlSetting.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <vector>

class cCopyPasteSeekObject;
class cGridSelectionTabsBackend;
class cIPCContinuousControlSettingBackend;
class cIPCItemDisplay;
class cIPCSoftControlSettingBackend;
class cSystemManager;

class cIPCUnitManager : public QObject, public cNetObject
{
    Q_OBJECT
    Q_PROPERTY(int layerBeingConfigured READ layerBeingConfigured NOTIFY layerBeingConfiguredChanged)
    Q_PROPERTY(int totalLayers READ totalLayers NOTIFY totalLayersChanged)
    Q_PROPERTY(cIPCSoftControlSettingBackend* softControlSettingBeingConfiguredPress READ
                   softControlSettingBeingConfiguredPress NOTIFY softControlSettingBeingConfiguredPressChanged)
    Q_PROPERTY(cIPCSoftControlSettingBackend* softControlSettingBeingConfiguredRelease READ
                   softControlSettingBeingConfiguredRelease NOTIFY softControlSettingBeingConfiguredReleaseChanged)
    Q_PROPERTY(cIPCSoftControlSettingBackend* softControlSettingBeingConfiguredLED READ
                   softControlSettingBeingConfiguredLED NOTIFY softControlSettingBeingConfiguredLEDChanged)
    Q_PROPERTY(cIPCContinuousControlSettingBackend* continuousControlSettingBeingConfigured READ
                   continuousControlSettingBeingConfigured NOTIFY continuousControlSettingBeingConfiguredChanged)
    Q_PROPERTY(QString assignedUnitName READ assignedUnitName NOTIFY unitConfigChanged)
    Q_PROPERTY(bool assignedUnitDHCPEnabled READ assignedUnitDHCPEnabled NOTIFY unitConfigChanged)
    Q_PROPERTY(QString assignedUnitIPAddress READ assignedUnitIPAddress NOTIFY unitConfigChanged)
    Q_PROPERTY(QString assignedUnitSubnet READ assignedUnitSubnet NOTIFY unitConfigChanged)
    Q_PROPERTY(QString assignedUnitGateway READ assignedUnitGateway NOTIFY unitConfigChanged)
    Q_PROPERTY(bool assignedUnitHTTPEnabled READ assignedUnitHTTPEnabled NOTIFY unitConfigChanged)
    Q_PROPERTY(int numberOfVisibleStrips READ numberOfVisibleStrips WRITE setNumberOfVisibleStrips NOTIFY
                   numberOfVisibleStripsChanged)
    Q_PROPERTY(bool assignedUnitAutoDim READ assignedUnitAutoDim WRITE setAssignedUnitAutoDim NOTIFY
                   unitAutoDimChanged)
public:
    using eControllerType = nSystemManagerControllers::eControllerType;
    enum eControlMode : int { PRESS_MODE = 0, RELEASE_MODE = 1, LED_MODE = 2 };

    static constexpr UWORD NUMBER_OF_PARAMETERS = 466;   // 4096-4561
    static constexpr UWORD NAME_PARAMETER = PARAMETER_BASE;
    static constexpr UWORD NETWORK_PARAMETER = PARAMETER_BASE + 1;
    static constexpr UWORD AUTO_DIM_PARAMETER = PARAMETER_BASE + 2;
    static constexpr UWORD UNIT_AUTO_DIM_PARAMETER = PARAMETER_BASE + 6;
    static constexpr int NETWORK_RECORD_LENGTH = 14;
    static constexpr int MAX_NAME_LENGTH = 16;
    static constexpr int SWITCH_DISPLAY_ITEMS = 138;
    static constexpr int CC_DISPLAY_ITEMS = 16;
    static constexpr char const* COPY_PASTE_NAME = "SM Controller Copy Paste";

    // One kind's row of the table: its dimensions, the mirror's own block bases and the unit
    // object's name and bases. A base of 0 is a block the kind does not have.
    struct sKindLayout {
        UWORD layers;
        UWORD strips;
        UWORD switches;
        UWORD leds;
        UWORD ccs;
        UWORD pressBase, releaseBase, ledBase, ccBase;
        char const* unitObject;   // printf format taking slot + 1 for the slot kinds
        UWORD unitPressBase, unitReleaseBase, unitLEDBase, unitCCBase;
    };
    // The row of a kind on a unit of the given type (the front panel's keys depend on the
    // model); false for a kind above 6.
    static bool LayoutOf(int kind, int unitType, sKindLayout& layout);
    // The unit object's bare name of a kind's slot; empty for a kind above 6.
    static QString UnitObjectName(int kind, int slot);

    cIPCUnitManager(cSystemManager& systemManager, char const* name, eControllerType kind);
    ~cIPCUnitManager() override;

    int layerBeingConfigured() const { return mLayerBeingConfigured; }
    int totalLayers() const { return mLayout.layers; }
    cIPCSoftControlSettingBackend* softControlSettingBeingConfiguredPress() const { return mPressEditor; }
    cIPCSoftControlSettingBackend* softControlSettingBeingConfiguredRelease() const { return mReleaseEditor; }
    cIPCSoftControlSettingBackend* softControlSettingBeingConfiguredLED() const { return mLEDEditor; }
    // Null while that editor is inactive.
    cIPCContinuousControlSettingBackend* continuousControlSettingBeingConfigured() const;
    QString assignedUnitName() const { return mAssignedUnitName; }
    bool assignedUnitDHCPEnabled() const { return mAssignedUnitDHCPEnabled; }
    QString assignedUnitIPAddress() const { return mAssignedUnitIPAddress; }
    QString assignedUnitSubnet() const { return mAssignedUnitSubnet; }
    QString assignedUnitGateway() const { return mAssignedUnitGateway; }
    bool assignedUnitHTTPEnabled() const { return mAssignedUnitHTTPEnabled; }
    int numberOfVisibleStrips() const { return mLayout.strips; }
    void setNumberOfVisibleStrips(int strips);
    bool assignedUnitAutoDim() const { return mAssignedUnitAutoDim; }
    void setAssignedUnitAutoDim(bool autoDim);

    eControllerType Kind() const { return mKind; }
    UWORD Slot() const { return mSlot; }
    sKindLayout Layout() const;
    cCopyPasteSeekObject* CopyPaste() const { return mCopyPaste; }
    int SelectedSwitchNumber() const { return mSelectedSwitch; }
    int SelectedCCNumber() const { return mSelectedCC; }

    // The unit object's full path (connected unit's path, a slash, the name) of a slot of this
    // mirror's kind.
    QByteArray UnitObjectPath(int slot) const;

    // Store and send (GUI thread).
    void SetSoftSwitchSetting(UBYTE layer, UWORD number, bool isPress, cSoftControlSetting const& setting);
    void SetSoftLEDSetting(UBYTE layer, UWORD number, cSoftControlSetting const& setting);
    void SetContinuousControllerSetting(UBYTE layer, UWORD number, cIPCtlrContinuousControllerSetting const& setting);
    // Store without sending.
    void NewSwitchSetting(UBYTE layer, UWORD number, bool isPress, cSoftControlSetting const& setting);
    void NewLEDSetting(UBYTE layer, UWORD number, cSoftControlSetting const& setting);
    void NewContinuousControllerSetting(UBYTE layer, UWORD number, cIPCtlrContinuousControllerSetting const& setting);
    // Copy a record out under the mutex; false (out untouched) for a layer or number out of range.
    bool CopySoftSwitchSetting(UBYTE layer, UWORD number, bool isPress, cSoftControlSetting& out) const;
    bool CopySoftLEDSetting(UBYTE layer, UWORD number, cSoftControlSetting& out) const;
    bool CopySoftContinuousControllerSetting(UBYTE layer, UWORD number, cIPCtlrContinuousControllerSetting& out) const;
    // The stored record; the default record for a layer or number out of range.
    cSoftControlSetting GetSoftSwitchSetting(UBYTE layer, UWORD number, bool isPress) const;
    cSoftControlSetting GetSoftLEDSetting(UBYTE layer, UWORD number) const;
    cIPCtlrContinuousControllerSetting GetContinuousControllerSetting(UBYTE layer, UWORD number) const;

    // Page (index, position) to the number in the setting arrays; -1 when it has none.
    int SwitchNumber(int switchIndex, int position) const;
    int CCNumber(int stripIndex, int position) const;

    // Display texts of the stored records.
    QString SettingDisplayText(cSoftControlSetting const& setting, bool isLED, bool showUnused) const;
    void GetSwitchDisplayText(int number, QString& text, QString& altText) const;
    QString CCDisplayText(int number) const;

    // What the editors call after an accepted edit: the editor's fields become a record that
    // is stored and sent.
    void ApplySoftControlSettingBeingConfigured(cIPCSoftControlSettingBackend* editor);
    void ApplyContinuousControlSettingBeingConfigured();

    Q_INVOKABLE void updateUnitName(QString UnitName);
    // The addresses follow the application's dotted-address rule; a config with one that does
    // not is refused with a log entry and nothing is sent.
    Q_INVOKABLE void updateUnitConfig(bool DHCPEnabled, QString IPAddress, QString Subnet, QString Gateway,
                                      bool HTTPEnabled);
    Q_INVOKABLE cGridSelectionTabsBackend* createIPSlotManagerGridSelection(bool CopyFrom);
    Q_INVOKABLE void gridItemChosen(int GridType, int Param, int);
    Q_INVOKABLE void gridItemsChosen(int GridType, QList<int> Params);

    Q_INVOKABLE cIPCItemDisplay* getSwitchItemDisplay(int SwitchIndex, int Position) const;
    Q_INVOKABLE cIPCItemDisplay* getCCItemDisplay(int StripIndex, int Position) const;
    Q_INVOKABLE void setSoftControlBeingConfigured(int SwitchIndex, int Position);
    Q_INVOKABLE void setContinuousControlBeingConfigured(int StripIndex, int Position);
    Q_INVOKABLE void disableControlBeingConfigured();

    void EntrypointMessage(cTWNetMessage& message) override;
    void UnregisterAndDeleteLater();

public slots:
    void selectedSlotChanged(nSystemManagerControllers::eControllerType TargetManagerType, UWORD TargetManagerIndex);
    void setLayerToConfigure(int layer);

signals:
    void layerBeingConfiguredChanged();
    void totalLayersChanged();
    void softControlSettingBeingConfiguredPressChanged();
    void softControlSettingBeingConfiguredReleaseChanged();
    void softControlSettingBeingConfiguredLEDChanged();
    void continuousControlSettingBeingConfiguredChanged();
    void unitConfigChanged();
    void numberOfVisibleStripsChanged();
    void unitAutoDimChanged();
    void SelectedUnitChanged();

    void SwitchSettingChangedInternalSignal(UBYTE LayerIndex, UWORD SwitchIndex, int ControlMode);
    void CCSettingChangedInternalSignal(UBYTE LayerIndex, UWORD CCIndex);
    void UnitNameChangedInternalSignal(QString name);
    void NetworkConfigChangedInternalSignal(bool dhcp, ULONG address, ULONG mask, ULONG gateway, bool http);
    void UnitAutoDimChangedInternalSignal(bool autoDim);

private slots:
    void SwitchSettingChangedInternalSlot(UBYTE LayerIndex, UWORD SwitchIndex, int ControlMode);
    void CCSettingChangedInternalSlot(UBYTE LayerIndex, UWORD CCIndex);
    void UnitNameChangedInternalSlot(QString name);
    void NetworkConfigChangedInternalSlot(bool dhcp, ULONG address, ULONG mask, ULONG gateway, bool http);
    void UnitAutoDimChangedInternalSlot(bool autoDim);

private:
    void CreateAssignments(UBYTE remove);
    // Drops every subscriber of the mirror's parameters at once, so that nothing sent after a
    // re-pointing reaches the previous slot's object while the builder is still unlinking it.
    void DropSubscribers();
    // Readers of an incoming record into one block; false (logged) when dropped.
    bool SwitchSettingFromMessage(std::vector<cSoftControlSetting>& block, UWORD count, UWORD element,
                                  cTWNetMessage& message, char const* indexText);
    bool ContinuousControllerSettingFromMessage(UWORD element, cTWNetMessage& message);
    // Packs a record into a message to the mirror's own object and sends it (GUI thread).
    void SendSetting(UWORD method, cSoftControlSetting const* setting, cIPCtlrContinuousControllerSetting const* cc);
    // Passes a value of one of the controller's own parameters on to the unit object.
    void SendOwnParameter(UWORD method, QByteArray const& data);
    void RefreshSwitchItem(int number);
    void RefreshCCItem(int number);
    void CreateContinuousEditor();
    // Deletes the three switch editors (now, or with deleteLater) and clears them; with
    // alsoContinuous the continuous editor too.
    void DeleteSwitchEditors(bool now);
    void DeleteEditors(bool now);
    // Reload the open editors from the stored records after the unit reported a change.
    void RefillSwitchEditors();
    void RefillContinuousEditor();
    void CopyBetweenSlots(QByteArray const& source, std::vector<std::string>& destinations);

    cSystemManager& mSystemManager;
    eControllerType mKind;
    UWORD mSlot = 0;
    mutable QMutex mMutex;
    // Under mMutex: the four arrays and the layout that indexes them.
    std::vector<cSoftControlSetting> mPress;
    std::vector<cSoftControlSetting> mRelease;
    std::vector<cSoftControlSetting> mLED;
    std::vector<cIPCtlrContinuousControllerSetting> mCC;
    sKindLayout mLayout{};
    UWORD mLayerBeingConfigured = 0;

    QList<cIPCItemDisplay*> mSwitchItems;
    QList<cIPCItemDisplay*> mCCItems;
    cIPCSoftControlSettingBackend* mPressEditor = nullptr;
    cIPCSoftControlSettingBackend* mReleaseEditor = nullptr;
    cIPCSoftControlSettingBackend* mLEDEditor = nullptr;
    cIPCContinuousControlSettingBackend* mCCEditor = nullptr;
    int mSelectedSwitch = -1;
    int mSelectedCC = -1;

    QString mAssignedUnitName;
    bool mAssignedUnitDHCPEnabled = false;
    QString mAssignedUnitIPAddress;
    QString mAssignedUnitSubnet;
    QString mAssignedUnitGateway;
    bool mAssignedUnitHTTPEnabled = false;
    bool mAssignedUnitAutoDim = false;

    cCopyPasteSeekObject* mCopyPaste = nullptr;
    bool mRetired = false;
};
