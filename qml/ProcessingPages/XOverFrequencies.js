// The crossover frequencies of a zone stay in order (crossover 0 <= 1 <= 2): after one is set,
// the others are pushed along.
.pragma library

function driver(zone, k) {
    if (!zone)
        return null
    return [zone.xoverFreq0Driver, zone.xoverFreq1Driver, zone.xoverFreq2Driver][k] || null
}

// Pushes the crossovers below k down and those above it up to crossover k's word.
function pushOthers(zone, k) {
    var d = driver(zone, k)
    if (!d)
        return
    var word = d.valueUWORD
    for (var below = k - 1; below >= 0; --below) {
        var b = driver(zone, below)
        if (b && b.valueUWORD > word)
            b.valueUWORD = word
    }
    var points = Math.max(0, zone.numberOfXOvers - 1)
    for (var above = k + 1; above < points; ++above) {
        var a = driver(zone, above)
        if (a && a.valueUWORD < word)
            a.valueUWORD = word
    }
}

function setFrequency(zone, k, word) {
    var d = driver(zone, k)
    if (!d)
        return
    d.valueUWORD = word
    pushOthers(zone, k)
}
