import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml"

// The event-log view: newest entry at the top, only the rows that fit are made, the view
// follows new entries unless a row is highlighted, and jumps to the newest error.
Item {
    id: root
    width: 400
    height: 200

    function entries(n, errorAt, oldBelow) {
        var list = []
        for (var i = 0; i < n; ++i)
            list.push({ text: "entry " + i, date: new Date(2024, 1, 1, 10, 0, i), level: i === errorAt ? 2 : 3,
                        error: i === errorAt, notification: false, old: i < oldBelow, isUnitEvent: i % 2 === 1 })
        return list
    }
    function rows(view) {
        var found = []
        for (var i = 0; i < view.children.length; ++i)
            collect(view.children[i], found)
        return found
    }
    function collect(item, found) {
        if (item.objectName === "eventLogRowText" && item.parent.visible)
            found.push(item)
        for (var i = 0; i < item.children.length; ++i)
            collect(item.children[i], found)
    }

    EventLog { id: view; width: 400; height: 90 }

    TestCase {
        name: "EventLog"
        when: windowShown

        function init() { view.model = null; view.highlightIndex = -1; view.showEventOrigin = false }

        function test_newest_at_top_and_rows_bounded() {
            view.model = entries(1000, -1, 0)
            compare(view.oldestEntryY, 999 * 18)
            compare(view.scrollValue, 0)
            var shown = rows(view)
            verify(shown.length <= Math.floor(90 / 18) + 2, shown.length)
            verify(shown.length >= Math.floor(90 / 18), shown.length)
            var top = null
            for (var i = 0; i < shown.length; ++i)
                if (top === null || shown[i].mapToItem(view, 0, 0).y < top.mapToItem(view, 0, 0).y)
                    top = shown[i]
            verify(top.text.indexOf(": entry 999") > 0, top.text)
            // In the middle of the list: the rows that fit and two more, never all.
            view.model = entries(1000, 500, 0)
            view.forceViewToLatestErrorOrNotification(true)
            compare(rows(view).length, Math.floor(90 / 18) + 2)
            var texts = rows(view).map(function (t) { return t.text })
            verify(texts.some(function (t) { return t.indexOf(": entry 500") > 0 }), texts)
        }

        function test_origin_and_colours() {
            view.showEventOrigin = true
            view.model = entries(2, 1, 1)
            var shown = rows(view)
            compare(shown.length, 2)
            var texts = shown.map(function (t) { return t.text })
            verify(texts.some(function (t) { return t.indexOf(": [UNIT] entry 1") > 0 }), texts)
            verify(texts.some(function (t) { return t.indexOf(": [MNGR] entry 0") > 0 }), texts)
            for (var i = 0; i < shown.length; ++i)
                compare(String(shown[i].color), shown[i].text.indexOf("entry 0") > 0 ? "#808080" : "#ff0000")
        }

        function test_highlight_keeps_the_view_and_jump_to_error() {
            view.model = entries(50, 10, 0)
            view.forceViewToLatestErrorOrNotification(true)
            compare(view.highlightIndex, 10)
            fuzzyCompare(view.scrollValue, 1 - 10 / 49, 1e-9)
            var y = view.oldestEntryY
            view.model = entries(51, 10, 0)
            compare(view.oldestEntryY, y)   // a highlighted row keeps the view where it is
            view.highlightIndex = -1
            view.eventOccurred()
            compare(view.oldestEntryY, 50 * 18)
            // No error of this run: the oldest entry is chosen.
            view.model = entries(5, 2, 3)
            view.forceViewToLatestErrorOrNotification(true)
            compare(view.highlightIndex, 0)
        }
    }
}
