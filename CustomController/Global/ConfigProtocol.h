#pragma once
// The custom-controller configuration protocol: the method numbers of the server
// "Custom Controller Config Manager" and of its version object, the server's own answers, the
// upload status and login-token failure codes, and the runner record the server and its reply
// worker share. Layouts of the data are given beside each number.
#include "TWNet/Core/TWNetTypes.h"

#include <string>

namespace CustomController {

constexpr char const* CONFIG_MANAGER_NAME = "Custom Controller Config Manager";
constexpr char const* MANAGER_VERSION_NAME = "Custom Controller Manager Version";
constexpr char const* USER_LIST_SERVER_NAME = "Custom Controller User List Server";

// Bytes of a document carried by one data or upload part.
constexpr int CONFIG_PART_SIZE = 32000;
// Salts, hashes and login tokens are 64 bytes; in base64 88 characters.
constexpr int HASH_SIZE = 64;
constexpr int HASH_BASE64_SIZE = 88;
// The most data bytes one message carries (its length is a UWORD).
constexpr int MAX_MESSAGE_DATA_LENGTH = 0xFFFF;
// The largest configuration file the server takes in an upload and a client keeps from a
// download. Editors' files are a few hundred kilobytes; this leaves ample room.
constexpr int MAX_CONFIG_FILE_SIZE = 16 * 1024 * 1024;
// The longest unit name or address text a token request may carry. The authenticator seeks the
// unit's server by "<name>/Custom Controller Config Manager", and a seek path holds
// MAX_PATH_LENGTH characters: a longer name names no unit that could be reached.
constexpr int MAX_UNIT_NAME_LENGTH =
    MAX_PATH_LENGTH - 1 - int(std::char_traits<char>::length(CONFIG_MANAGER_NAME));

// Requests to the server.
enum eRequestMethods : UWORD {
    M_GET_RUNNER_CONFIG = 256,       // UBYTE device, UWORD N, N x UWORD resource id held
    M_GET_FULL_CONFIG = 257,         // none
    M_STORE_CONFIG = 258,            // UWORD part, UWORD last part, bytes
    M_REQUEST_NAME_PARAM = 259,      // ULONG request id, string path
    M_AUTHENTICATE = 260,            // none (older servers: string user, string password)
    M_FORGET_NAME_PARAM = 261,       // string path
    M_ADD_SYNC_CLIENT = 262,         // none
    M_AUTHENTICATE_PART2 = 263,      // string base64 user hash, string base64 password hash
    M_GET_RUNNER_LOGIN_TOKEN = 264,  // string unit name or address, string dotted address
    M_SET_RUNNER_LOGIN_TOKEN = 265,  // 64 bytes token, string runner address
    M_AUTHENTICATE_BY_TOKEN = 266,   // 64 bytes token
    M_ADD_RUNNER_TO_INFORM_LIST = 267 // UBYTE device
};

// Messages the server sends with methods of their own.
enum eServerMethods : UWORD {
    M_UPLOAD_STATUS = 256,        // UWORD status
    M_NAME_PARAM_REPLY = 257,     // ULONG id, UWORD mapping word, UWORD count, entries
    M_NAME_PARAM_CHANGE = 258,    // string path, UWORD mapping word, UWORD count, entries
    M_CONFIG_UPDATED = 259,       // none
    M_SCENE_LAYOUTS_CHANGED = 260, // none
    M_UPLOAD_PROGRESS = 261       // UWORD part, UWORD last part
};

// The version object's one request; answered with M_REPLY_OK: UWORD manager version, then
// UBYTE major, minor and patch of the lowest client version accepted.
constexpr UWORD M_GET_MANAGER_VERSION = 256;

enum eDeviceTypes : UBYTE { DEVICE_DESKTOP = 0, DEVICE_PHONE = 1, DEVICE_TABLET = 2 };

// Upload status (M_UPLOAD_STATUS).
enum eStatusCodes : UWORD {
    STATUS_OK = 0,
    STATUS_FILE_ERROR = 1,
    STATUS_SEQUENCE_ERROR = 2,
    STATUS_NOT_AUTHENTICATED = 3,
    STATUS_UPLOAD_IN_PROGRESS = 4,
    STATUS_PARSE_ERROR = 5
};

// Why a login-token request (264) failed.
enum eReplyFailureCodes : UWORD {
    FAIL_NOT_AUTHENTICATED = 0,
    FAIL_NO_UNIT_PASSWORD = 1,
    FAIL_UNIT_NOT_REACHABLE = 2,
    FAIL_CLIENT_VERSION_TOO_OLD = 3,
    FAIL_MANAGER_VERSION_TOO_OLD = 4,
    FAIL_CONNECTION_LOST = 5,
    FAIL_LOGIN_REFUSED = 6,
    FAIL_NO_CLIENT_ADDRESS = 7,
    FAIL_TOKEN_REFUSED = 8
};

// A version major.minor.patch as one number, the form versions are compared in.
constexpr ULONG ToVersionLong(UBYTE major, UBYTE minor, UBYTE patch)
{
    return (ULONG(major) << 16) | (ULONG(minor) << 8) | ULONG(patch);
}

// One runner the server knows: who it is, what it runs on and whom it logged in as.
struct sRunnerInformItem
{
    UWORD mConnectionId = 0xFFFF;
    UWORD mHandle = 0xFFFF;
    UBYTE mDeviceType = DEVICE_DESKTOP;
    std::string mUserName;
};

} // namespace CustomController
