#pragma once
// Where the program's installed resources lie. The resources folder sits beside the
// executable ("<folder of the executable>/Resources") and holds the packaged firmware,
// factory configurations and libraries, help and images, each in its own sub-folder.
// Nothing here checks that the folders exist: a reader that lists a missing folder simply
// finds nothing in it.
#include <QString>

namespace nBundleLocation {

// Absolute path of the resources folder, without a trailing separator. Read once, on the
// first call; later moves of the program do not change it. Before the QCoreApplication
// exists the executable's folder is not known and the current folder stands in for it.
QString ResourcesPath();

} // namespace nBundleLocation
