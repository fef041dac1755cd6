// The I/O port page of the configuration area: which option card sits in I/O port B, and the
// card's own page where it has one (MADI; Dante or Waves; a Mirobus card's expander status).
// The port backend is told whether the page shows, so that it follows the card only then.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: page
    objectName: "ioPortPage"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    readonly property var backend: manager ? manager.portBBackend : null
    readonly property bool cardPresent: !!backend && backend.optionCardPresent === true
    readonly property bool madiCard: cardPresent && backend.madiCardPresent === true
    readonly property bool danteCard: cardPresent && (backend.danteCardPresent === true || backend.waves3CardPresent === true)
    readonly property bool mirobusCard: cardPresent && backend.mirobusCardPresent === true
    readonly property bool cardWithoutPage: cardPresent && !madiCard && !danteCard && !mirobusCard

    function tellBackend() {
        if (backend && typeof backend.visibleChanged === "function")
            backend.visibleChanged(page.visible)
    }
    onVisibleChanged: tellBackend()
    onBackendChanged: tellBackend()
    Component.onCompleted: tellBackend()

    Text {
        objectName: "ioPortNoCardText"
        anchors.centerIn: parent
        visible: !page.cardPresent
        text: "No I/O Port Card Fitted"
        color: BrindletEnums.plainDim
        font.family: "Arial"
        font.pixelSize: 50
    }
    Text {
        objectName: "ioPortCardText"
        anchors.centerIn: parent
        visible: page.cardWithoutPage
        text: "I/O Port Card Fitted: " + (page.backend && page.backend.optionCardText !== undefined ? page.backend.optionCardText : "")
        color: "white"
        font.family: "Arial"
        font.pixelSize: 30
    }
    Loader {
        objectName: "ioPortMADILoader"
        anchors.centerIn: parent
        active: page.madiCard
        source: "qrc:/MADICardManagement.qml"
        onLoaded: item.backend = Qt.binding(function() { return page.backend })
    }
    Loader {
        objectName: "ioPortDanteLoader"
        anchors.centerIn: parent
        active: page.danteCard
        source: "qrc:/DanteCardManagement.qml"
        onLoaded: item.backend = Qt.binding(function() { return page.backend })
    }
    Loader {
        objectName: "ioPortMirobusLoader"
        anchors.centerIn: parent
        active: page.mirobusCard
        sourceComponent: Component {
            MirobusStatus {
                manager: page.manager
                tavlexStatusBackend: page.backend ? page.backend.tavlexStatusBackend : null
                optionCardMirobus: true
            }
        }
    }
}
