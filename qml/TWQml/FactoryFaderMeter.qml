import QtQuick 2.15

// The factory meter as it stands beside a fader.
FactoryMeter {
    style: "METER_STYLE_DEFAULT"
    implicitWidth: 6
    implicitHeight: 180
}
