#include "CustomController/AppCommon/EditorCustomControllerConfigClient.h"

#include <QMutexLocker>

cEditorCustomControllerConfigClient::cEditorCustomControllerConfigClient(char const* name,
                                                                         std::array<UBYTE, 3> const& ownVersion)
    : cCustomControllerConfigClient(name, ownVersion)
{
}

cEditorCustomControllerConfigClient::~cEditorCustomControllerConfigClient()
{
    Unregister();
}

QByteArray cEditorCustomControllerConfigClient::DownloadedConfigData() const
{
    QMutexLocker lock(&mStorageMutex);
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
    QMutexLocker lock(&mStorageMutex);
    mDownloadedData.append(data, length);
    return true;
}
