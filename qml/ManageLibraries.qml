// The user libraries of the System page.
import QtQuick 2.15

PlaceholderPage {
    property var libraryManager: null
    title: "User Libraries"
    detail: libraryManager ? "" : "No library manager"
}
