// stand-in: assigngrid replaces it.
// The Control Groups tab of the Channels page.
import QtQuick 2.15

ProcessingPlaceholder {
    objectName: "groupsForm"
    title: "Control Groups"
}
