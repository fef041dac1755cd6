#pragma once
// The configuration client of programs that want the whole document in memory: the
// application's show-file transfer and the outside editor. Parts arrive on the message-poll
// thread, the owner reads on its own; the storage lock keeps them apart.
#include "CustomController/AppCommon/CustomControllerConfigClient.h"

#include <QByteArray>
#include <QMutex>

class cEditorCustomControllerConfigClient : public cCustomControllerConfigClient
{
    Q_OBJECT
public:
    cEditorCustomControllerConfigClient(char const* name, std::array<UBYTE, 3> const& ownVersion);
    ~cEditorCustomControllerConfigClient() override;

    // A copy of what has been downloaded so far, taken under the storage lock.
    QByteArray DownloadedConfigData() const;
    int DownloadedConfigSize() const;

protected:
    void ClearDownloadedConfigDataStorage() override;
    bool AddToDownloadedConfigDataStorage(char const* data, int length) override;

private:
    mutable QMutex mStorageMutex;
    QByteArray mDownloadedData;
};
