#pragma once
// The program's first steps before its application object, as its main takes them, for the
// timing programs that show the program's QML in this process: offscreen unless told
// otherwise.
#include "SystemManager/ApplicationCore.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace nBench
{
inline void PrepareProgram()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    cApplicationCore::SetProgramFont();
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
} // namespace nBench
