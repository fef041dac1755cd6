#pragma once
// The interface through which unit software asks its operating system to run a command.
// In this program the commands are never run: every call reports that it is unsupported.
#include <QString>

bool RunShellCommand(const QString& command, int* exitCode = nullptr, QString* output = nullptr,
                     QString* errorText = nullptr, bool logCommand = false, int timeoutMs = -1);
bool GetShellCommandOutput(int* exitCode = nullptr, QString* output = nullptr,
                           QString* errorText = nullptr, int timeoutMs = -1);
bool CheckShellCommand(int exitCode, bool logFailure = false);
bool StartRunShellCommandChildProcess();

// The error text that the shell-command functions report.
extern const char* const SHELL_COMMAND_UNSUPPORTED_TEXT;
