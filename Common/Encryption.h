#pragma once
// The program's own keyless password encoding: a 16-byte password block becomes a 32-bit
// password code, so that passwords are compared by their codes and never kept or sent as
// text. Both the application and the unit software use it; the constants below fix the
// codes of every stored profile and must not change.
//
// A code holds five residue fields, one per modulus (pairwise coprime):
//   bits 0-1 A (mod 3), 2-4 B (mod 7), 5-9 C (mod 31), 10-18 D (mod 509),
//   bit 19 zero in every product (set by Entangle), 20-31 E (mod 4093).
#include "TWNet/Core/TWNetTypes.h"

class cEncryption
{
public:
    // Three words read as the 48-bit number a * 2^32 + b * 2^16 + c.
    struct sSextet
    {
        UWORD a;
        UWORD b;
        UWORD c;
    };

    cEncryption() = default;
    ~cEncryption() = default;

    // Password code of a 16-byte block (the password cut or padded with blanks to 16).
    static unsigned int EncryptPassword(UBYTE const password[16]);
    // The code of a sextet's number: its residue in every field.
    static unsigned int Encryption(sSextet sextet);
    // The residue of a sextet's number modulo one modulus, no intermediate above 32 bits.
    static unsigned int SingleEncryptionStage(sSextet sextet, unsigned int modulus);
    // Field-wise product of two codes, each field modulo its modulus; bit 19 is zero.
    static unsigned int Multiply(unsigned int first, unsigned int second);
    // The final scramble of a code, and its exact inverse (for codes whose bit 19 is zero).
    static unsigned int Entangle(unsigned int code);
    static unsigned int Disentangle(unsigned int code);
};
