import QtQuick 2.15
import QtTest 1.15
import TWQml 2.0
import BrindletEnums 1.0
import "qrc:/"

// The PEQ graph and form without a unit: the form's layout and band choice, a band's handle
// dragged with the mouse (frequency across, gain up and down), the band-pass band moved only
// sideways, and the overview mode that shows only the combined curve.
Item {
    id: root
    width: 1400
    height: 520

    PEQForm { id: form; x: 0; y: 0 }

    PEQBrindlet {
        id: keyFilter
        x: 820; y: 0
        width: 400; height: 200
        bandList: [ BandPassQmlBand { bandColour: "cyan" } ]
    }

    PEQOverview { id: overview; x: 820; y: 300; width: 120; height: 60 }

    TestCase {
        name: "PEQGraph"
        when: windowShown

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            var children = item.children
            for (var i = 0; i < children.length; ++i) {
                var found = findNamed(children[i], name)
                if (found)
                    return found
            }
            return null
        }
        function findText(item, text) {
            if (!item)
                return null
            if (item.text === text && item.visible)
                return item
            var children = item.children
            for (var i = 0; i < children.length; ++i) {
                var found = findText(children[i], text)
                if (found)
                    return found
            }
            return null
        }
        function handle(graph, band) { return findNamed(graph, "peqBandHandle" + band) }
        // Drags from the graph point from by the offset, in steps.
        function drag(graph, from, dx, dy) {
            mousePress(graph, from.x, from.y)
            for (var k = 1; k <= 10; ++k)
                mouseMove(graph, from.x + dx * k / 10, from.y + dy * k / 10, -1, Qt.LeftButton)
            mouseRelease(graph, from.x + dx, from.y + dy)
        }

        // Before any case selects: the form chose band 1 on completion.
        function initTestCase() {
            compare(form.graph.selectedBandIndex, 0)
            verify(form.graph.backEnd.bandList[0].bandSelected)
        }

        function test_formLayout() {
            compare(form.width, 800)
            compare(form.height, 490)
            compare(form.graph.width, 500)
            compare(form.graph.height, 300)
            compare(form.graph.x, 150)
            compare(form.graph.backEnd.bandList.length, 8)
            for (var label of ["Type", "Freq", "Width", "Q", "Gain"])
                verify(findText(form, label), label)   // no driver: every row shows
            for (var b = 0; b < 8; ++b)
                verify(findNamed(form, "peqBandButton" + b), b)
            compare(findNamed(form, "peqTypeCombo").model,
                    ["Bell", "Bell Const Q", "LF Shelf", "HF Shelf", "LPass", "HPass", "Notch"])
            // The scale's labels: 50 Hz .. 10 kHz and the gain lines inside the range.
            var texts = []
            var list = form.graph.backEnd.scaleTextList
            for (var i = 0; i < list.length; ++i)
                texts.push(list[i].scaleText)
            compare(texts.slice(0, 8), ["50", "100", "200", "500", "1k", "2k", "5k", "10k"])
            verify(texts.indexOf("0") >= 0)
            verify(texts.indexOf("12") >= 0)
        }

        function test_radioButtonSelectsOneBand() {
            var button = findNamed(form, "peqBandButton3")
            compare(button.width, 26)
            compare(button.height, 26)
            mouseClick(button)
            compare(form.graph.selectedBandIndex, 3)
            var bands = form.graph.backEnd.bandList
            for (var b = 0; b < 8; ++b)
                compare(bands[b].bandSelected, b === 3, b)
            verify(handle(form.graph, 3).selected)
            verify(!handle(form.graph, 0).selected)
            verify(findNamed(form, "peqBandButton3").checked)
        }

        function test_dragMovesTheBandOnTop() {
            var graph = form.graph
            var bands = graph.backEnd.bandList
            // Every band starts at 20 Hz, 0 dB: the last band's handle lies on top.
            tryCompare(bands[7], "graphDragPoint", Qt.point(0, 150.5))
            drag(graph, Qt.point(1, 150), 250, -75)
            compare(graph.selectedBandIndex, 7)
            tryVerify(function() { return Math.abs(bands[7].graphDragPoint.x - 250) <= 1 }, 2000,
                      "x " + bands[7].graphDragPoint.x)
            verify(Math.abs(bands[7].graphDragPoint.y - 75.5) <= 1.5, "y " + bands[7].graphDragPoint.y)
            // The handle follows its band on the graph's next tick.
            tryCompare(handle(graph, 7), "dragPoint", bands[7].graphDragPoint)
            // Dragged past the top: 15 dB at most.
            drag(graph, bands[7].graphDragPoint, 0, -200)
            tryVerify(function() { return Math.abs(bands[7].graphDragPoint.y - (20 - 15) * 7.5 - 0.5) < 0.01 }, 2000,
                      "y " + bands[7].graphDragPoint.y)
            // The band below is now on top at the start.
            verify(!graph.dragging)
            drag(graph, Qt.point(1, 150), 100, 0)
            compare(graph.selectedBandIndex, 6)
            tryVerify(function() { return Math.abs(bands[6].graphDragPoint.x - 100) <= 1 }, 2000)
        }

        // A handle's disc stays whole inside its graph, at the ends of the axes too (a band at
        // 20 Hz, a corner dragged to 20 kHz), and is centred on its band everywhere else.
        function test_handleDiscsStayInsideTheGraph() {
            function disc(graph, band) { return findNamed(handle(graph, band), "peqBandHandleDisc") }
            function inside(graph, d) {
                return d.x >= 0 && d.y >= 0 && d.x + d.width <= graph.width && d.y + d.height <= graph.height
            }
            // The form's first band has not moved from 20 Hz.
            var first = form.graph.backEnd.bandList[0]
            compare(first.graphDragPoint.x, 0)
            verify(inside(form.graph, disc(form.graph, 0)), "at 20 Hz: " + disc(form.graph, 0).x)
            compare(disc(form.graph, 0).x, 0)

            var band = keyFilter.backEnd.bandList[0]
            var d = disc(keyFilter, 0)
            var from = band.graphDragPoint
            drag(keyFilter, Qt.point(Math.max(1, from.x), from.y), keyFilter.width + 50 - from.x, 0)
            tryVerify(function() { return band.graphDragPoint.x >= keyFilter.width - 1 }, 2000, "" + band.graphDragPoint.x)
            // The handle follows its band on the graph's next tick.
            tryCompare(handle(keyFilter, 0), "dragPoint", band.graphDragPoint)
            verify(inside(keyFilter, d), "at 20 kHz: " + d.x)
            compare(d.x, keyFilter.width - d.width)
            wait(500)   // not a double click
            drag(keyFilter, Qt.point(keyFilter.width - 2, band.graphDragPoint.y), 198 - keyFilter.width, 0)
            tryVerify(function() { return Math.abs(band.graphDragPoint.x - 200) <= 4 }, 2000, "" + band.graphDragPoint.x)
            tryCompare(handle(keyFilter, 0), "dragPoint", band.graphDragPoint)
            compare(d.x + d.width / 2, band.graphDragPoint.x)
            compare(d.y + d.height / 2, band.graphDragPoint.y)
        }

        function test_bandPassMovesOnlySideways() {
            var band = keyFilter.backEnd.bandList[0]
            var zeroRow = keyFilter.backEnd.zeroYPos
            tryVerify(function() { return Math.abs(band.graphDragPoint.y - 100.5) < 0.01 }, 2000, "" + band.graphDragPoint.y)
            drag(keyFilter, Qt.point(1, 100), 200, 60)
            tryVerify(function() { return Math.abs(band.graphDragPoint.x - 200) <= 4 }, 2000, "" + band.graphDragPoint.x)
            compare(band.graphDragPoint.y, 100.5)
            compare(zeroRow, 100.5)
        }

        function test_registeredTypes() {
            compare(PEQTypes.PEQ_BELL, 0)
            compare(PEQTypes.PEQ_NOTCH, 16)
            compare(PEQTypes.PEQ_HIGH_CONTOUR, 18)
            var made = []
            for (var entry of [["PEQQmlBandBase", "Cannot instantiate base class"],
                               ["PEQScaleText", "This type should not be used directly in qml"]]) {
                var message = ""
                try {
                    made.push(Qt.createQmlObject("import TWQml 2.0; " + entry[0] + " {}", root))
                } catch (e) {
                    message = e.qmlErrors[0].message
                }
                verify(message.indexOf(entry[1]) >= 0, entry[0] + ": " + message)
            }
            compare(made.length, 0)
            var band = Qt.createQmlObject("import TWQml 2.0; import BrindletEnums 1.0; PEQQmlBand { type: PEQTypes.PEQ_HFSHELF }", root)
            compare(band.type, 3)
            band.destroy()
        }

        function test_overviewShowsOnlyTheCombinedCurve() {
            verify(overview.overviewMode)
            verify(!findNamed(overview, "peqScale").visible)
            verify(findNamed(overview, "peqOverviewFill").visible)
            verify(findNamed(overview, "peqCombinedLine").visible)
            verify(!handle(overview, 0).visible)
            verify(findNamed(form.graph, "peqScale").visible)
            verify(!findNamed(form.graph, "peqOverviewFill").visible)
            compare(overview.backEnd.bandList.length, 8)
            verify(Qt.colorEqual(overview.backEnd.bandList[7].bandColour, "red"))
        }
    }
}
