.pragma library

// Conversion between a gain in 1/256 dB and its network word (the gain offset by 0x8000; the
// word 0 means minus infinity).

var MINUS_INFINITY = -0x7FFF

function uwordToGain(u) {
    return u === 0 ? MINUS_INFINITY : u - 0x8000
}

function gainToUWORD(g) {
    return g === MINUS_INFINITY ? 0 : g + 0x8000
}
