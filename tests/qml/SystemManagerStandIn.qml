import QtQuick 2.15

// A stand-in for the application's "systemManager" in QML tests of the main window: the
// properties and signals the pages read, and invokables that record their calls.
QtObject {
    id: manager

    property bool isBusy: false
    property bool connectingToUnit: false
    property bool connectedToUnit: false
    property bool isRunningOffline: false
    property string connectedUnitName: ""
    property string connectedUnitNameOrAddress: ""
    property int connectedUnitType: 4
    property int connectionCompletionPercent: 0
    property bool writingConfig: false
    property bool restoringConfig: false
    property int configProgress: 0
    property string version: "V1.31 - Rev. 76070"
    property string betaShowInfo: ""
    property bool allowOfflineZRX32: true
    property bool allowOfflineZRX16: true
    property bool allowFirmwareSelection: false
    property bool runningOnWindows: false
    property bool useANGLEActiveStatus: false
    property bool showSplashScreen: true
    property string monitorPointInfo: ""
    property string dIPSwitchWarning: ""
    property bool psu1Good: true
    property bool psu2Good: true
    property bool connectedUnitDHCPEnabled: false
    property string connectedUnitIPAddress: ""
    property string connectedUnitSubnet: ""
    property string connectedUnitGateway: ""
    property string connectedUnitDNS1: ""
    property string connectedUnitDNS2: ""
    property string connectedUnitFirmwareVersion: ""
    property string connectedUnitM4Version: ""
    property string connectedUnitIPAddressActual: ""
    property string connectedUnitMACAddress: ""
    property int unitNumberOfInputs: 1
    property int numberOfZones: 0
    property var currentUserPermissions: null
    property var updaterBackend: null
    property var libraryManager: null
    property var dateTimeManager: null
    property var sceneManager: null
    property var ioGrid: null
    property var assignGrid: null
    property var ipcPopoutManager: null
    property var frontPanelBackend: null
    property var eventLogCombined: []
    property var eventLogLocal: []
    property var eventLogUnit: []

    property ListModel availableRecentUnits: ListModel { dynamicRoles: true }
    property ListModel availableUnitsExcludingRecent: ListModel { dynamicRoles: true }
    property ListModel availableUnitsForConnection: ListModel { dynamicRoles: true }
    property var unavailableRecentUnits: []

    // Calls made, as [name, arguments...] lists.
    property var calls: []
    function record(list) { calls = calls.concat([list]) }
    function callsOf(name) { return calls.filter(function(c) { return c[0] === name }) }

    signal showMainDialogSignal(string dialogMessage, bool jumpToUnitTab)
    signal connectionStatusChanged()
    signal forceViewToLatestError()
    signal forceViewToLatestNotification()
    signal forceViewToConnectionStatus()
    signal forceCloseAllPopups()
    signal jumpToZonesConfigSignal()
    signal unitTimeSyncNeededSignal()
    signal errorOccurred(int whichComboEntry, string errorText)
    signal notificationOccurred()
    signal availableUnitsChanged()
    signal unitEventOccurred()
    signal localEventOccurred()
    signal oldEventsSuppressed()

    function showMainDialog(text, jump) { showMainDialogSignal(text, !!jump) }
    function isIPAddressValid(text) {
        var parts = String(text).split(".")
        if (parts.length !== 4)
            return false
        for (var i = 0; i < 4; ++i)
            if (!/^[0-9]{1,3}$/.test(parts[i]) || Number(parts[i]) > (i === 3 ? 254 : 255))
                return false
        return true
    }
    function isUnitNameValid(name) { return String(name).length > 0 && !/[^A-Za-z0-9 _-]/.test(name) }
    function connectToUnit(unit, user, password) { record(["connectToUnit", unit, user, password]) }
    function disconnectFromUnit() { record(["disconnectFromUnit"]) }
    property string disconnectReason: ""
    function disconnectFromUnitConfirm() { return disconnectReason }
    function changeUnitName(name) { record(["changeUnitName", name]) }
    function changeNetworkConfig(dhcp, ip, subnet, gateway, dns1, dns2) {
        record(["changeNetworkConfig", dhcp, ip, subnet, gateway, dns1, dns2])
    }
    function requestUnitRestart() { record(["requestUnitRestart"]) }
    function syncUnitToLocalTime() { record(["syncUnitToLocalTime"]) }
    function showHelp() { record(["showHelp"]) }
    function showHelpContext(page) { record(["showHelpContext", page]) }
    function closingMainWindow() { record(["closingMainWindow"]) }
    function cancelConnection() { record(["cancelConnection"]) }
    function runOfflineBrindlet() { record(["runOfflineBrindlet"]) }
    function runOfflineTovemark() { record(["runOfflineTovemark"]) }
    function runOfflineDunmole() { record(["runOfflineDunmole"]) }
    function clearRecentUnits() { record(["clearRecentUnits"]) }
    function launchAdditionalInstance() { record(["launchAdditionalInstance"]) }
    function writeEventLogs(url) { record(["writeEventLogs", String(url)]); return true }
    function fileDialogFolder(name) { return "file:///tmp" }
    function rememberFileDialogFolder(name, url) { record(["rememberFileDialogFolder", name, String(url)]) }
    function suppressOldEvents() { record(["suppressOldEvents"]) }
    function createFrontPanelBackend() {}
    function clearFrontPanelBackend() {}
}
