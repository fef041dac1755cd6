#pragma once
// File-system helpers of the unit software.
#include <QString>

// Bytes available to this program on the volume that holds path; -1 when the volume
// information is invalid.
qint64 DetermineFreeDiskSpace(QString path);
// Removes the directory with everything below it, depth first, then the directory itself
// and every parent left empty by it. Failures are logged and the walk goes on.
void RecursivelyRemoveDirectory(QString path);
// Flushes the file system's buffers to storage. Does nothing in this program.
void SyncFS();
