import QtQuick 2.15
import QtQuick.Controls 2.15

// A tab bar without background, in mixed case.
TabBar {
    background: null
    font.capitalization: Font.MixedCase
}
