#pragma once
// "Box Identification": the unit's identity object. It answers the application's connect
// sequence (box type and firmware, name, network settings, co-processor version, DIP
// switches, expansion module, IP and MAC addresses, boot status), keeps the unit name in
// "UnitName.dat" and the network configuration in a start-up script ("networking.sh") and a
// resolver file ("DNSSettings"), holds the TCP MIDI security level and receives an
// uploaded certificate and key for the secure MIDI server.
//
// Everything that arrives from the network is checked before it is read: the length of
// each request, the termination of texts, and every address that goes into the start-up
// script must be a dotted IPv4 address (anything else would be run by the unit's shell).
#include "Common/FileLocations.h"
#include "UnitFirmware/Core/LinuxGPIO.h"
#include "TWNet/Core/NetObject.h"

#include <QString>
#include <memory>

class cTWNetFileTransfer;
class QTemporaryDir;

class cVBIdentification : public cNetObject
{
public:
    static constexpr char const* OBJECT_NAME = "Box Identification";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 8;
    static constexpr char const* FIRMWARE_VERSION = "V1.31 - Rev. 76070";
    static constexpr int NAME_LENGTH = 16;
    static constexpr int FIELD_LENGTH = 16;   // 15 characters and a terminator
    static constexpr int NETWORK_SETTINGS_RECORD_LENGTH = 81;
    static constexpr int LPC_VERSION_REPLY_LENGTH = 13;
    static constexpr int IP_AND_MAC_REPLY_LENGTH = 34;
    static constexpr int MAC_FIELD_LENGTH = 18;
    static constexpr SLONG EXPANSION_MODULE_NONE = 63;

    enum eMethod : UWORD {
        GET_BOX_TYPE = 256,
        GET_BOOT_STATUS = 257,
        GET_VERSION_STRING = 258,
        GET_UNIT_NAME = 259,
        SET_UNIT_NAME = 260,
        GET_NETWORK_SETTINGS = 261,
        SET_NETWORK_SETTINGS = 262,
        GET_LPC_VERSION = 263,
        SYNC_FILE_SYSTEM = 264,
        GET_DIP_SWITCH_SETTINGS = 265,
        REBOOT = 266,
        GET_EXPANSION_MODULE_TYPE = 267,
        GET_IP_AND_MAC_ADDRESSES = 268,
        TCP_MIDI_SECURITY = PARAMETER_BASE + 2,
        VEV_STATUS = PARAMETER_BASE + 3,
        VEV_UPLOAD_SUCCEEDED = PARAMETER_BASE + 4,
        VEV_UPLOAD_FAILED = PARAMETER_BASE + 5,
        VEV_UPLOAD_DATA = PARAMETER_BASE + 6,
        VEV_UPLOAD_CANCEL = PARAMETER_BASE + 7,
    };

    // Vocabulary of the network settings script.
    static constexpr char const* HEADER_COMMENT =
        "# This bash file resets your network configuration settings on boot up.\n";
    static constexpr char const* SHELL_STRING = "#!/bin/bash \n\n";
    static constexpr char const* DHCP_STRING_PREFIX = "/sbin/udhcpc eth0";
    static constexpr char const* DHCP_STRING = "/sbin/udhcpc eth0 --background";
    static constexpr char const* IFCONFIG_STRING = "ifconfig eth0";
    static constexpr char const* NETMASK_STRING = "netmask";
    static constexpr char const* UP_STRING = "up";
    static constexpr char const* ROUTE_DEFAULT_GW_STRING = "route add default gw";
    static constexpr char const* ETH0_STRING = "eth0";
    static constexpr char const* START = "%1";
    static constexpr char const* DNS_STRING = "nameserver";
    static constexpr char const* SECURITY_TAG = "<Network Security>";

    static constexpr char const* DEFAULT_IP_ADDRESS = "192.168.1.90";
    static constexpr char const* DEFAULT_SUBNET_MASK = "255.255.255.0";
    static constexpr char const* DEFAULT_GATEWAY = "192.168.1.254";

    // unitName null: the name is read from the unit name file (or the type's default name
    // written to it). The network settings are read back from the script and the resolver
    // file, so that they survive a restart. newStoredState: the unit's stored state was made at
    // this start, so that no script is there yet (a first start, not a lost file).
    cVBIdentification(cLinuxGPIO* dipSwitches, eHardwareFailure bootStatus, nZRXUnitType::eZRXUnitType unitType,
                      char const* boxType, char const* unitName, bool newStoredState = false);
    ~cVBIdentification() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    // An upload whose connection has ended cannot be completed: its files are forgotten, so
    // that the next upload's certificate is not taken for this one's key.
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    void SetM4Version(char const* version);
    void SetUnitName(char const* name);
    void SetExpansionModuleType(SLONG type) { mExpansionModuleType = type; }
    QString GetMACAddress() const;
    QString GetDHCPIPAddress() const;

    char const* GetUnitName() const { return mUnitName; }
    char const* GetBoxType() const { return mBoxType; }
    bool GetDHCP() const { return mDHCP; }
    char const* GetStaticIPAddress() const { return mStaticIPAddress; }
    char const* GetSubnetMask() const { return mSubnetMask; }
    char const* GetDefaultGateway() const { return mDefaultGateway; }
    char const* GetDNSServer1() const { return mDNSServer1; }
    char const* GetDNSServer2() const { return mDNSServer2; }
    SLONG GetTCPMIDISecurityLevel() const { return mTCPMIDISecurityLevel; }
    // Whether the TLS key and certificate installed when the unit started are a valid pair.
    bool AreActiveCredentialsValid() const { return mVEVCertificateAndKeyValid; }
    // The certificate upload state, for the owner and for tests.
    bool IsUploadInProgress() const { return mCertificateTransfer != nullptr; }
    QString GetFirstUploadedFileName() const { return mFirstUploadedFileName; }
    QString GetSecondUploadedFileName() const { return mSecondUploadedFileName; }
    // The private folder of the upload in progress; empty when there is none.
    QString GetUploadFolder() const;

    // A dotted IPv4 address: four decimal numbers 0..255 of one to three digits each,
    // separated by exactly three dots, nothing else, and accepted by the host-address parser.
    static bool IsStringADottedIPAddress(char const* text);

    // The network settings files (also run by the constructor's loads).
    void WriteNetworkSettingsToFile();
    void ReadNetworkSettingsFromFile();
    void WriteDNSSettingsToFile();
    void ReadDNSSettingsFromFile();
    void InitialiseToDefaultNetworkSettings();
    // The script text for the current settings.
    QByteArray NetworkSettingsScript() const;

private:
    void LoadUnitName(nZRXUnitType::eZRXUnitType unitType);
    void TakeGivenUnitName(char const* unitName);
    void ReadUnitNameFromFile();
    void WriteUnitNameToFile();
    void LoadNetworkSettings();
    // The stored TCP MIDI security level: read once at the start (the active level), written
    // whenever it is set (it takes effect at the next start).
    void LoadSecuritySettings();
    void WriteSecuritySettings();

    void Reply(cTWNetMessage const& request, UBYTE const* data, int length);
    void GetBoxType(cTWNetMessage const& request);
    void GetNetworkSettings(cTWNetMessage const& request);
    void SetNetworkSettings(cTWNetMessage const& request);
    void GetIPAndMACAddresses(cTWNetMessage const& request);
    void TCPMIDISecurity(cTWNetMessage& message);

    void UploadVEVCert(cTWNetMessage& message);
    void SendUploadVEVCertReply(cTWNetMessage const& request, bool ok);
    void InstallUploadedVEVCert();
    bool CheckVEVCertificateAndKeyValid(QString const& certificatePath, QString const& keyPath);
    void InformUploadVEVCertResult(bool ok, char const* reason);
    void CancelUploadVEVCert();
    void EndUpload();
    void PackVEVStatusMessage(cTWNetMessage& message) const;
    void InformVEVStatus();

    static void CopyField(char* field, int width, char const* text);

    cLinuxGPIO* mDIPSwitches;
    char mM4Version[16];
    eHardwareFailure mBootStatus;
    bool mNewStoredState;
    char mUnitName[NAME_LENGTH + 1];
    SLONG mExpansionModuleType = EXPANSION_MODULE_NONE;
    bool mDHCP = false;
    char mStaticIPAddress[FIELD_LENGTH];
    char mSubnetMask[FIELD_LENGTH];
    char mDefaultGateway[FIELD_LENGTH];
    char mDNSServer1[FIELD_LENGTH];
    char mDNSServer2[FIELD_LENGTH];
    SLONG mTCPMIDISecurityLevel = 0;
    cTWNetFileTransfer* mCertificateTransfer = nullptr;
    QString mFirstUploadedFileName;
    QString mSecondUploadedFileName;
    std::unique_ptr<QTemporaryDir> mUploadFolder;
    UWORD mUploadConnectionId = 0;   // the connection the current upload came from
    UBYTE mVEVActive = 0;
    bool mVEVCertificateAndKeyValid = false;
    bool mVEVUploadValid = false;
    char mBoxType[NAME_LENGTH + 1];
    char mIPAddress[FIELD_LENGTH];
    char mMACAddress[MAC_FIELD_LENGTH];
};
