#pragma once
// "Update Uploader": takes a firmware package from the application by file transfer, only
// from a sender that knows the administrator's password, unpacks it, reports the current
// and the new versions, and on confirmation leaves the marker files that the unit's
// installer acts on at its next start. Everything it writes lies in the firmware update
// folder; the package is always kept as "Firmware.tar.xz", whatever the sender calls it.
//
// Parameters (method 4096 + n): 0 confirm, 1 cancel, 2 file parts, 3 versions (informed),
// 4 refusal or error text (informed), 5 administrator password value, 6 status (sync).

#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <QString>
#include <memory>

class cTWNetFileTransfer;
class cUserProfileManager;
class QTemporaryDir;

class cUpdateUploader : public cNetObject
{
public:
    static constexpr char const* OBJECT_NAME = "Update Uploader";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 7;
    static constexpr int VERSION_LENGTH = 12;

    enum eMethod : UWORD {
        M_CONFIRM_UPDATE = PARAMETER_BASE,
        M_CANCEL_UPDATE = PARAMETER_BASE + 1,
        M_FILE_PART = PARAMETER_BASE + 2,
        M_VERSIONS = PARAMETER_BASE + 3,
        M_UPDATE_ERROR = PARAMETER_BASE + 4,
        M_ADMIN_PASSWORD = PARAMETER_BASE + 5,
        M_UPDATE_STATUS = PARAMETER_BASE + 6,
    };

    static constexpr char const* PACKAGE_NAME = "Firmware.tar.xz";
    static constexpr char const* FIRMWARE_FOLDER = "Firmware";
    static constexpr char const* UNIT_VERSION_FILE = "Firmware/BrindletUnitVersion";
    static constexpr char const* COPROCESSOR_VERSION_FILE = "Firmware/BrindletM4Version";
    static constexpr char const* UPDATE_REQUESTED_MARKER = ".update_requested";
    static constexpr char const* DSP_UPDATE_MARKER = ".dsp_update_on_boot_requested";
    static constexpr char const* REBOOT_REQUIRED_MARKER = ".reboot_required";

    // version: the co-processor's version text (at most 12 characters are kept).
    cUpdateUploader(char const* version, cUserProfileManager* profiles);
    ~cUpdateUploader() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    char const* GetVersion() const { return mVersion; }
    cUserProfileManager* GetUserProfileManager() const { return mProfiles; }

    // A path in the firmware update folder.
    static QString PathOf(char const* name);

protected:
    // Unpacks the package into the firmware update folder, which then holds "Firmware". On
    // the unit a shell command does it; in this program that command always fails.
    virtual bool UnpackPackage(int& exitCode, QString& errorText);

private:
    void BeginUpdate();
    void CancelUpdate();
    void TakeFilePart(cTWNetMessage& part);
    void CheckAdminAuthorisation(cTWNetMessage const& message);
    void ExtractAndNotify(bool accepted);
    // The received file under its fixed name; false (logged) when it cannot be put there.
    bool StorePackage();
    void DropTransfer();
    // Removes the package and its unpacked folder; the marker files stay.
    void ClearFirmwareFiles();
    void InformText(UWORD method, QByteArray const& texts);
    void InformError(QByteArray const& text);

    cUserProfileManager* mProfiles;
    cTWNetFileTransfer* mTransfer = nullptr;
    // Where the transfer writes, in the firmware update folder, under the name the sender
    // gave; the file becomes the package only once complete and accepted.
    std::unique_ptr<QTemporaryDir> mStaging;
    QString mReceivedName;
    char mVersion[VERSION_LENGTH + 1];
    bool mAuthorised = false;
    // A package is unpacked and its versions reported: only then may it be confirmed.
    bool mPackageReady = false;
    UBYTE mResultCode = 0;
};
