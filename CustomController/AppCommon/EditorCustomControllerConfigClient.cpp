/*
 * Keeps a downloaded configuration in one byte array, which parts are appended to and readers copy
 * from, each under mStorageMutex.
 */
#include "CustomController/AppCommon/EditorCustomControllerConfigClient.h"

#include "TWNet/Core/Trace.h"

#include <QMutexLocker>

cEditorCustomControllerConfigClient::cEditorCustomControllerConfigClient(char const* name,
                                                                         std::array<UBYTE, 3> const& ownVersion)
    : cCustomControllerConfigClient(name, ownVersion)
{
}

cEditorCustomControllerConfigClient::~cEditorCustomControllerConfigClient()
{
    // Must run here, while mStorageMutex, mDownloadedData and the storage overrides still exist;
    // once this destructor ends, a virtual call no longer reaches them.
    Unregister();
}

QByteArray cEditorCustomControllerConfigClient::DownloadedConfigData() const
{
    QMutexLocker lock(&mStorageMutex);
    // The bytes are shared until mDownloadedData next changes and detaches, so the caller's
    // snapshot stays as it was.
    return mDownloadedData;
}

int cEditorCustomControllerConfigClient::DownloadedConfigSize() const
{
    QMutexLocker lock(&mStorageMutex);
    return mDownloadedData.size();
}

void cEditorCustomControllerConfigClient::ClearDownloadedConfigDataStorage()
{
    QMutexLocker lock(&mStorageMutex);
    mDownloadedData.clear();
}

bool cEditorCustomControllerConfigClient::AddToDownloadedConfigDataStorage(char const* data, int length)
{
    // One lock spans the size check and the append. A total exactly at the limit is still
    // accepted.
    QMutexLocker lock(&mStorageMutex);
    // A server that sends more than a configuration file can be would otherwise fill memory.
    if (length < 0 || mDownloadedData.size() + qint64(length) > CustomController::MAX_CONFIG_FILE_SIZE) {
        TRACE_ERR("Download refused: more than %d bytes", CustomController::MAX_CONFIG_FILE_SIZE);
        mDownloadedData.clear();
        return false;
    }
    mDownloadedData.append(data, length);
    return true;
}
