#pragma once
// Makes the application core's classes and value types known to Qt and QML, together with the
// GUI library's own types. main calls it once, before the QML engine loads its first file.
void RegisterMetaTypes();
