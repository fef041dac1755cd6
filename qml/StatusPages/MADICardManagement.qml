// stand-in: the I/O status pages replace it.
// The MADI card's own page, placed by the I/O port page.
import QtQuick 2.15

PlaceholderPage {
    width: 700
    height: 500
    title: "MADI Card"
    detail: "Available in a later version"
}
