/*
 * Builds the path in a function-local static, so the lambda runs once, even when several threads
 * make the first call together.
 */
#include "BundleLocation.h"

#include <QCoreApplication>
#include <QDir>

namespace nBundleLocation {

QString ResourcesPath()
{
    static QString const path = [] {
        QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                    : QDir::currentPath();
        return QDir::cleanPath(base + QStringLiteral("/Resources"));
    }();
    return path;
}

} // namespace nBundleLocation
