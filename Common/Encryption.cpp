/*
 * Turns a 16-byte block into a 32-bit code by arithmetic on residues, then scrambles the bits.
 * EncryptPassword splits the block into four numbers, Encryption reduces each one modulo the five
 * FIELDS, Multiply combines the four codes field by field, and Entangle permutes the product.
 * Disentangle undoes Entangle by running the inverse steps in reverse order, so a change to either
 * needs its counterpart in the other. There is no shared state beyond the constants.
 */
#include "Encryption.h"

namespace {

// One residue slot of a code. The mask must cover modulus - 1, as 0x1FF covers 508, or a residue
// would spill into the next field.
struct sField
{
    unsigned int shift;
    unsigned int mask;      // width of the field, unshifted
    unsigned int modulus;
};

constexpr sField FIELDS[5] = {
    {0, 0x3, 3},
    {2, 0x7, 7},
    {5, 0x1F, 31},
    {10, 0x1FF, 509},
    {20, 0xFFF, 4093},
};

constexpr unsigned int PARITY_BIT = 1u << 19;
// Bits whose parity Entangle stores in bit 19 (bit 19 itself excluded).
constexpr unsigned int PARITY_SOURCE = 0xA5C36E5Au & ~PARITY_BIT;
// Group moved by the fixed exchange: bits 0-5 with bits 26-31.
constexpr unsigned int LOW_GROUP = 0x0000003Fu;
constexpr unsigned int HIGH_GROUP = 0xFC000000u;
constexpr unsigned int ROTATION = 11;
// First conditional exchange: nibble 4-7 with nibble 20-23 (a rotation by 16 bits), taken
// when the parities of the two groups differ. Neither group touches the nibbles.
constexpr unsigned int SWAP1_LOW = 0x000000F0u;
constexpr unsigned int SWAP1_SHIFT = 16;
constexpr unsigned int SWAP1_PARITY_A = 0x0F000003u;
constexpr unsigned int SWAP1_PARITY_B = 0x30000C00u;
// Second: nibble 0-3 with nibble 12-15.
constexpr unsigned int SWAP2_LOW = 0x0000000Fu;
constexpr unsigned int SWAP2_SHIFT = 12;
constexpr unsigned int SWAP2_PARITY_A = 0x00030030u;
constexpr unsigned int SWAP2_PARITY_B = 0xC0000300u;

// The exchange undoes itself only if both parities read the same afterwards. A parity bit inside a
// moved nibble could change the decision on the way back.
static_assert((SWAP1_PARITY_A & (SWAP1_LOW | (SWAP1_LOW << SWAP1_SHIFT))) == 0, "parity group overlaps");
static_assert((SWAP1_PARITY_B & (SWAP1_LOW | (SWAP1_LOW << SWAP1_SHIFT))) == 0, "parity group overlaps");
static_assert((SWAP2_PARITY_A & (SWAP2_LOW | (SWAP2_LOW << SWAP2_SHIFT))) == 0, "parity group overlaps");
static_assert((SWAP2_PARITY_B & (SWAP2_LOW | (SWAP2_LOW << SWAP2_SHIFT))) == 0, "parity group overlaps");

// Each fold XORs the upper half onto the lower, so bit 0 ends as the XOR of all 32 bits: 0x7 gives
// 1, 0xF0 gives 0.
unsigned int Parity(unsigned int x)
{
    x ^= x >> 16;
    x ^= x >> 8;
    x ^= x >> 4;
    x ^= x >> 2;
    x ^= x >> 1;
    return x & 1u;
}

unsigned int SwapPairs(unsigned int x) { return ((x & 0x55555555u) << 1) | ((x >> 1) & 0x55555555u); }

unsigned int ExchangeGroups(unsigned int x)
{
    unsigned int const low = x & LOW_GROUP;
    unsigned int const high = x & HIGH_GROUP;
    return (x & ~(LOW_GROUP | HIGH_GROUP)) | (low << 26) | (high >> 26);
}

// n must be 1 to 31: for 0 the opposite shift would be by 32, which is undefined.
unsigned int RotateLeft(unsigned int x, unsigned int n) { return (x << n) | (x >> (32 - n)); }
unsigned int RotateRight(unsigned int x, unsigned int n) { return (x >> n) | (x << (32 - n)); }

// Exchanges the nibble at low with the one shift bits higher when the two parity groups
// differ. Self-inverse, since neither parity group is moved.
unsigned int ConditionalExchange(unsigned int x, unsigned int low, unsigned int shift, unsigned int parityA,
                                 unsigned int parityB)
{
    if (Parity(x & parityA) == Parity(x & parityB))
        return x;
    unsigned int const high = low << shift;
    unsigned int const a = x & low;
    unsigned int const b = x & high;
    return (x & ~(low | high)) | (a << shift) | (b >> shift);
}

} // namespace

unsigned int cEncryption::SingleEncryptionStage(sSextet sextet, unsigned int modulus)
{
    if (modulus == 0)
        return 0;
    // Reducing the powers first keeps each product within 32 bits. For modulus 7, r16 is 2 and r32
    // is 4, so a=0, b=1, c=0 gives 2.
    unsigned int const r16 = 65536u % modulus;           // 2^16 mod m
    unsigned int const r32 = (r16 * r16) % modulus;      // 2^32 mod m (m < 2^16)
    unsigned int const high = (sextet.a * r32) % modulus;
    unsigned int const mid = ((sextet.b * r16) % modulus + sextet.c) % modulus;
    return (high + mid) % modulus;
}

// Residues are below their moduli, so the ORed fields cannot overlap. The number 10 leaves 1, 3,
// 10, 10 and 10, which makes 0x00A0294D.
unsigned int cEncryption::Encryption(sSextet sextet)
{
    unsigned int code = 0;
    for (sField const& f : FIELDS)
        code |= SingleEncryptionStage(sextet, f.modulus) << f.shift;
    return code;
}

unsigned int cEncryption::Multiply(unsigned int first, unsigned int second)
{
    unsigned int code = 0;
    for (sField const& f : FIELDS) {
        // A raw field can hold its modulus or more (3 in the two-bit field), so it is reduced
        // before multiplying.
        unsigned int const x = ((first >> f.shift) & f.mask) % f.modulus;
        unsigned int const y = ((second >> f.shift) & f.mask) % f.modulus;
        code |= ((x * y) % f.modulus) << f.shift;
    }
    return code;
}

unsigned int cEncryption::Entangle(unsigned int code)
{
    unsigned int x = code & ~PARITY_BIT;
    x |= Parity(x & PARITY_SOURCE) << 19;
    x = SwapPairs(x);
    x = RotateLeft(ExchangeGroups(x), ROTATION);
    x = ConditionalExchange(x, SWAP1_LOW, SWAP1_SHIFT, SWAP1_PARITY_A, SWAP1_PARITY_B);
    x = ConditionalExchange(x, SWAP2_LOW, SWAP2_SHIFT, SWAP2_PARITY_A, SWAP2_PARITY_B);
    return x;
}

unsigned int cEncryption::Disentangle(unsigned int code)
{
    unsigned int x = code;
    // The second exchange must be undone first: its parity groups read bits 4 and 5, which the
    // first exchange may have moved.
    x = ConditionalExchange(x, SWAP2_LOW, SWAP2_SHIFT, SWAP2_PARITY_A, SWAP2_PARITY_B);
    x = ConditionalExchange(x, SWAP1_LOW, SWAP1_SHIFT, SWAP1_PARITY_A, SWAP1_PARITY_B);
    x = ExchangeGroups(RotateRight(x, ROTATION));
    x = SwapPairs(x);
    return x & ~PARITY_BIT;
}

unsigned int cEncryption::EncryptPassword(UBYTE const password[16])
{
    UWORD w[8];
    // Bytes pair up low byte first whatever the host's byte order: 0x41, 0x42 becomes 0x4241.
    for (int i = 0; i < 8; ++i)
        w[i] = static_cast<UWORD>(password[2 * i] | (password[2 * i + 1] << 8));
    unsigned int product = 0;
    for (int i = 0; i < 4; ++i) {
        unsigned int const code = Encryption(sSextet{w[2 * i], w[2 * i + 1], 0});
        // The first code is taken as it is, because multiplying by the initial 0 would make every
        // field 0.
        product = (i == 0) ? code : Multiply(product, code);
    }
    return Entangle(product);
}
