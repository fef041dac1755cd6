// A main window that does not parse: the program must end with -1.
import QtQuick 2.15

Item {
    width: 
