#pragma once
// Fixed-width integer names used throughout both programs.
#include <cstdint>

typedef uint8_t  UBYTE;
typedef int8_t   SBYTE;
typedef uint16_t UWORD;
typedef int16_t  SWORD;
typedef uint32_t ULONG;
typedef int32_t  SLONG;
typedef uint32_t u32;
typedef int16_t  GAIN;   // 1/256 dB, 0 = 0 dB

constexpr UWORD INVALID_HANDLE = 0xFFFF;
constexpr UWORD INVALID_CONNECTION_ID = 0xFFFF;
constexpr UWORD LOCAL_CONNECTION_ID = 0;
constexpr UWORD REGISTRY_HANDLE = 0;
constexpr UWORD MAX_HANDLES = 60000;
constexpr int MAX_OBJECT_NAME_LENGTH = 63;
constexpr int MAX_PATH_LENGTH = 127;
constexpr UWORD MAX_NETWORK_CONNECTIONS = 20;
// Connection ids run from 1 to MAX_NETWORK_CONNECTIONS; 0 is the local one.
constexpr bool ValidConnectionId(UWORD connectionId)
{
    return connectionId >= 1 && connectionId <= MAX_NETWORK_CONNECTIONS;
}
