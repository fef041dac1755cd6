#include "ProcessUtilities.h"

// Nothing here may start a process, open a pipe or touch the host in any way: the commands
// the unit software asks for are answered as unsupported.

const char* const SHELL_COMMAND_UNSUPPORTED_TEXT = "RunShellCommand only supported on Linux";

namespace {
bool ReportUnsupported(int* exitCode, QString* output, QString* errorText)
{
    if (exitCode)
        *exitCode = 1;
    if (output)
        *output = QString();
    if (errorText)
        *errorText = QString::fromLatin1(SHELL_COMMAND_UNSUPPORTED_TEXT);
    return false;
}
} // namespace

bool RunShellCommand(const QString&, int* exitCode, QString* output, QString* errorText, bool, int)
{
    return ReportUnsupported(exitCode, output, errorText);
}

bool GetShellCommandOutput(int* exitCode, QString* output, QString* errorText, int)
{
    return ReportUnsupported(exitCode, output, errorText);
}

bool CheckShellCommand(int, bool)
{
    return false;
}

bool StartRunShellCommandChildProcess()
{
    return true;
}
