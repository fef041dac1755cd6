import QtQuick 2.15
import QtQuick.Shapes 1.15
import QtTest 1.15
import Brindlet 1.0

// A graph's shape lying wholly outside the clip of a list (a pooled row below the visible
// rows) paints nothing: the software scene graph hands such a shape an empty clip, which it
// must not take for no clip at all (it then painted its curve over the status bar below).
TestCase {
    id: test
    name: "GraphShapeClip"
    when: windowShown
    width: 200
    height: 200

    Rectangle {
        id: page
        width: 200
        height: 200
        color: "black"
        Item {
            id: clipper
            width: 200
            height: 80
            clip: true
            GraphShape {
                id: outside
                objectName: "outsideShape"
                x: 20; y: 120
                width: 100; height: 60
                ShapePath {
                    fillColor: "red"
                    strokeColor: "red"
                    startX: 0; startY: 0
                    PathLine { x: 100; y: 0 }
                    PathLine { x: 100; y: 60 }
                    PathLine { x: 0; y: 60 }
                }
            }
            GraphShape {
                id: straddling
                x: 140; y: 50
                width: 40; height: 60
                ShapePath {
                    fillColor: "lime"
                    strokeColor: "lime"
                    startX: 0; startY: 0
                    PathLine { x: 40; y: 0 }
                    PathLine { x: 40; y: 60 }
                    PathLine { x: 0; y: 60 }
                }
            }
        }
    }

    function colourAt(image, x, y) {
        var c = image.pixel(x, y)
        return Qt.rgba(c.r, c.g, c.b, 1)
    }

    function test_nothingPaintedOutsideTheClip() {
        waitForRendering(page)
        // A change of the shape (its row's curve updated) makes it draw again.
        for (var round = 0; round < 3; ++round) {
            outside.opacity = round % 2 ? 1 : 0.9
            straddling.opacity = round % 2 ? 1 : 0.9
            waitForRendering(page)
            var image = grabImage(page)
            compare(colourAt(image, 60, 150), Qt.rgba(0, 0, 0, 1), "the hidden shape painted below its clip")
            // The part of a shape inside the clip shows; the part below it does not.
            compare(colourAt(image, 160, 70), Qt.rgba(0, 1, 0, 1))
            compare(colourAt(image, 160, 100), Qt.rgba(0, 0, 0, 1))
        }
    }
}
