pragma Singleton
import QtQuick 2.15

// Colours, sizes, enumerations and value conversions shared by the controls and the pages.
QtObject {
    id: enums

    readonly property color gradientTop: "#142d2d"
    readonly property color gradientBottom: "#141414"
    readonly property color background: "#000000"
    readonly property color formBackground: "#751e1e1e"
    readonly property int formBackgroundRadius: 3
    readonly property color tintBright: "#5ad2d2"
    readonly property color tintMid: "#466e6e"
    readonly property color tintDark: "#283c3c"
    readonly property color plainBright: "#ffffff"
    readonly property color plainMid: "#cccccc"
    readonly property color plainDim: "#8c8c8c"
    readonly property color plainDark: "#3c3c3c"
    readonly property color stripBoxBorder: "#6c6c6c"
    readonly property color muteRed: "#b80000"
    readonly property color selectedTextBackground: "#466e6e"
    readonly property color selectedTextColour: "#000000"
    readonly property int panelSpacing: 4
    readonly property var peqBandColours: ["#00ff00", "#ffff00", "#ff0000", "#00ffff",
                                           "#3838db", "#ff00ff", "#ff8040", "#ffffff"]

    // Where a drop-down opens.
    enum ComboDirection { Up, Down, Centre }

    // How a 16-bit network word is read.
    enum ValueTypeEnum {
        Raw, Gain, GainWholedB, Frequency, SecondsFrames, Seconds256, Seconds96k,
        MillisecondsBallistics, Milliseconds96k, DelayMetres, DelayFeet, DelaySamples,
        Balance, StereoWidth, PEQWidth, PEQQ, TemperatureC, TemperatureF, TWTime,
        CompressorRatio, MinutesSeconds256, FrontPanelBrightness
    }

    // ---- conversions of the singleton

    // A meter attack (positive) or release (negative) word is a gain change per frame in
    // 1/256 dB offset by 0x8000; shown as the milliseconds per 10 dB. A zero change counts
    // as the slowest one (one step per frame) so that nothing divides by zero. The attack word
    // 0x8000 + 171 is exactly 300 ms.
    function uwordToMillisecondsBallistics(u) {
        var g = u - 0x8000
        if (g === 171)
            return 300
        return 51200 / Math.max(1, Math.abs(g))
    }

    function millisecondsBallisticsToUWORD(ms, isAttack) {
        // No time at all is the fastest change the word can carry.
        var change = ms > 0 ? Math.round(51200 / ms) : 0x7fff
        return isAttack ? 0x8000 + change : 0x8000 - change
    }

    readonly property real twTimeK: 1 / 8192 + 1 / 65536 + 1 / 32768

    function uwordToTWTime(u) {
        if (u === 0)
            return 0
        return 1e-6 * Math.pow(10, twTimeK * (u - 1))
    }

    function twtimeToUWORD(t) {
        if (t === 0)
            return 0
        return Math.round(Math.log(t / 1e-6) / Math.LN10 / twTimeK + 1)
    }

    readonly property var compressorRatioTexts: [
        "1 : 1", "1.025 : 1", "1.05 : 1", "1.075 : 1", "1.1 : 1", "1.15 : 1", "1.2 : 1",
        "1.25 : 1", "1.3 : 1", "1.35 : 1", "1.4 : 1", "1.5 : 1", "1.6 : 1", "1.7 : 1",
        "1.8 : 1", "1.9 : 1", "2 : 1", "2.25 : 1", "2.5 : 1", "2.75 : 1", "3 : 1",
        "3.25 : 1", "3.5 : 1", "3.75 : 1", "4 : 1", "4.25 : 1", "4.5 : 1", "4.75 : 1",
        "5 : 1", "5.25 : 1", "5.5 : 1", "5.75 : 1", "6 : 1", "7 : 1", "8 : 1", "10 : 1",
        "12 : 1", "16 : 1", "20 : 1", "40 : 1"]
    readonly property var compressorRatios: [
        1, 1.025, 1.05, 1.075, 1.1, 1.15, 1.2, 1.25, 1.3, 1.35, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9,
        2, 2.25, 2.5, 2.75, 3, 3.25, 3.5, 3.75, 4, 4.25, 4.5, 4.75, 5, 5.25, 5.5, 5.75, 6, 7,
        8, 10, 12, 16, 20, 40]

    function compressorRatioIndexToString(i) {
        if (i >= 0 && i < 40 && Math.floor(i) === i)
            return compressorRatioTexts[i]
        return "Infinite"
    }

    // The index of the nearest ratio, -1 when the text is no ratio (no change).
    function compressorRatioToUWORD(text) {
        var t = String(text).trim().toLowerCase()
        if (t.indexOf("inf") === 0)
            return 40
        var parts = t.split(":")
        if (parts.length !== 2)
            return -1
        var a = Number(parts[0].trim()), b = Number(parts[1].trim())
        if (parts[0].trim() === "" || parts[1].trim() === "" || !isFinite(a) || !isFinite(b) || a <= 0 || b <= 0)
            return 0
        var r = a / b
        for (var i = 0; i + 1 < compressorRatios.length; ++i) {
            var lo = compressorRatios[i], hi = compressorRatios[i + 1]
            if (r >= lo && r <= hi)
                return (r - lo < hi - r) ? i : i + 1
        }
        return -1
    }

    function time256ToMinutesSecondString(u) {
        var minutes = Math.floor(u / (256 * 60))
        var seconds = u / 256 - 60 * minutes
        return (minutes !== 0 ? minutes + "m " : "") + seconds.toFixed(1) + "s"
    }

    // ---- the value types (used by the value controls)

    // Fixed decimals, never "-0".
    function fixed(x, decimals) {
        var s = x.toFixed(decimals)
        if (Number(s) === 0)
            s = (0).toFixed(decimals)
        return s
    }

    function soundSpeed(temperature) { return 331.3 + 0.606 * temperature }

    // The step by which typed numbers are rounded and stepped; 0 for none.
    function editStep(type) {
        switch (type) {
        case BrindletEnums.Raw: case BrindletEnums.GainWholedB: case BrindletEnums.Milliseconds96k:
        case BrindletEnums.DelaySamples: case BrindletEnums.Balance: case BrindletEnums.StereoWidth:
        case BrindletEnums.FrontPanelBrightness:
            return 1
        case BrindletEnums.Gain: case BrindletEnums.TemperatureC: case BrindletEnums.TemperatureF:
            return 0.1
        case BrindletEnums.SecondsFrames: return 0.02
        case BrindletEnums.Seconds256: case BrindletEnums.Seconds96k: case BrindletEnums.DelayMetres:
        case BrindletEnums.DelayFeet:
            return 0.01
        case BrindletEnums.PEQQ: return 0.05
        default: return 0
        }
    }

    // The step of a slider in words; 0 for none.
    function sliderStep(type) {
        switch (type) {
        case BrindletEnums.Frequency: return 450
        case BrindletEnums.Raw: case BrindletEnums.Balance: case BrindletEnums.StereoWidth:
        case BrindletEnums.PEQWidth: case BrindletEnums.PEQQ: case BrindletEnums.MillisecondsBallistics:
            return 1
        case BrindletEnums.Gain: case BrindletEnums.GainWholedB: case BrindletEnums.Seconds256:
        case BrindletEnums.TemperatureC: case BrindletEnums.TemperatureF:
            return 256
        case BrindletEnums.SecondsFrames: return 5
        case BrindletEnums.Seconds96k: return 9600
        case BrindletEnums.Milliseconds96k: return 9.6
        case BrindletEnums.DelayMetres: case BrindletEnums.DelayFeet: case BrindletEnums.DelaySamples:
            return 10
        default: return 0
        }
    }

    // Options of a value text: { rawSubtracted, rawDivided, offset, unit, temperature,
    // zeroInfAtMax, readOnly }; missing ones take their defaults.
    function option(o, name, fallback) {
        return (o && o[name] !== undefined && o[name] !== null) ? o[name] : fallback
    }

    // The text a value control shows for word u.
    function valueText(type, u, o) {
        var unit = option(o, "unit", " dB")
        var off = option(o, "offset", 0)
        var readOnly = option(o, "readOnly", false)
        if (option(o, "zeroInfAtMax", false) && u === 0)
            return "Inf"
        switch (type) {
        case BrindletEnums.Raw: {
            if (readOnly)
                return String(u)
            var divided = option(o, "rawDivided", 1)
            return String(Math.floor((u - option(o, "rawSubtracted", 0)) / (divided === 0 ? 1 : divided)))
        }
        case BrindletEnums.Gain:
            return u === 0 ? "-Inf" + unit : fixed((u - 32768) / 256 + off, 1) + unit
        case BrindletEnums.GainWholedB:
            if (u === 0)
                return readOnly ? "-Inf dB" : "-Inf" + unit
            return fixed(Math.floor((u - 32768) / 256 + off), 0) + unit
        case BrindletEnums.Frequency: {
            var f = Math.pow(2, u / 4608) * 4
            if (f >= 10000) return fixed(f / 1000, 1) + "kHz"
            if (f >= 1000) return fixed(f / 1000, 2) + "kHz"
            if (f >= 100) return fixed(f, 0) + "Hz"
            return fixed(f, 1) + "Hz"
        }
        case BrindletEnums.SecondsFrames:
            return u < 50 ? (u * 20) + " ms" : fixed(u / 50, 2) + " s"
        case BrindletEnums.Seconds256: return fixed(u / 256, 2) + " s"
        case BrindletEnums.Seconds96k: return fixed(u / 96000, 2) + " s"
        case BrindletEnums.MillisecondsBallistics: {
            var ms = uwordToMillisecondsBallistics(u)
            if (ms < 10) return fixed(ms, 2) + " ms"
            if (ms < 100) return fixed(ms, 1) + " ms"
            if (ms < 2500) return fixed(ms, 0) + " ms"
            return fixed(ms / 1000, 2) + " s"
        }
        case BrindletEnums.Milliseconds96k: return fixed(u / 96, 2) + " ms"
        case BrindletEnums.DelayMetres:
            return fixed(u / 96000 * soundSpeed(option(o, "temperature", 20)), 2) + " m"
        case BrindletEnums.DelayFeet:
            return fixed(u / 96000 * soundSpeed(option(o, "temperature", 20)) * 3.28, 2) + " ft"
        case BrindletEnums.DelaySamples: return u + " S"
        case BrindletEnums.Balance: {
            var centre = readOnly ? 38 : 37
            if (u === centre) return "0"
            return u < centre ? "L " + (centre - u) : "R " + (u - centre)
        }
        case BrindletEnums.StereoWidth: return u + "%"
        case BrindletEnums.PEQWidth:
            return u < 256 ? "10 Hz" : u < 512 ? "40 Hz" : u < 768 ? "80 Hz" : "100 Hz"
        case BrindletEnums.PEQQ: return fixed(u / 256, 2)
        case BrindletEnums.TemperatureC: return fixed((u - 0x8000) / 256, 1) + " °C"
        case BrindletEnums.TemperatureF: return fixed((u - 0x8000) / 256 * 1.8 + 32, 1) + " °F"
        case BrindletEnums.TWTime: {
            if (readOnly) return ""
            var t = uwordToTWTime(u)
            if (t < 0.001) return fixed(t * 1e6, 0) + " μs"
            if (t < 0.01) return fixed(t * 1000, 2) + " ms"
            if (t < 0.1) return fixed(t * 1000, 1) + " ms"
            if (t < 1) return fixed(t * 1000, 0) + " ms"
            return fixed(t, 2) + " s"
        }
        case BrindletEnums.CompressorRatio:
            return readOnly ? "" : compressorRatioIndexToString(u)
        case BrindletEnums.MinutesSeconds256:
            return readOnly ? "" : time256ToMinutesSecondString(u)
        case BrindletEnums.FrontPanelBrightness:
            return readOnly ? "" : fixed((100 * u / 256) / 255, 0) + "%"
        }
        return String(u)
    }

    // The factor a unit typed after a number scales it by, into the unit the type converts from;
    // NaN for a unit the type does not take. unit is the gain unit the control shows.
    function unitFactor(type, u, unit) {
        if (u === "")
            return 1
        switch (type) {
        case BrindletEnums.Gain: case BrindletEnums.GainWholedB:
            return u === "db" || u === unit ? 1 : NaN
        case BrindletEnums.Frequency:
            return u === "hz" ? 1 : (u === "k" || u === "khz") ? 1000 : NaN
        case BrindletEnums.SecondsFrames: case BrindletEnums.Seconds256: case BrindletEnums.Seconds96k:
            return u === "s" ? 1 : u === "ms" ? 1e-3 : NaN
        case BrindletEnums.TWTime:
            return u === "s" ? 1 : u === "ms" ? 1e-3 : (u === "us" || u === "μs" || u === "µs") ? 1e-6 : NaN
        case BrindletEnums.MillisecondsBallistics: case BrindletEnums.Milliseconds96k:
            return u === "ms" ? 1 : u === "s" ? 1000 : NaN
        case BrindletEnums.DelayMetres: return u === "m" ? 1 : NaN
        case BrindletEnums.DelayFeet: return u === "ft" ? 1 : NaN
        case BrindletEnums.DelaySamples: return u === "s" ? 1 : NaN
        case BrindletEnums.StereoWidth: case BrindletEnums.FrontPanelBrightness: return u === "%" ? 1 : NaN
        case BrindletEnums.PEQWidth: return u === "hz" ? 1 : NaN
        case BrindletEnums.TemperatureC: return (u === "°c" || u === "c") ? 1 : NaN
        case BrindletEnums.TemperatureF: return (u === "°f" || u === "f") ? 1 : NaN
        }
        return NaN
    }

    // The number a trimmed, lower-cased text reads as, in the unit the type converts from; NaN
    // unless the whole text is one number and a unit the type takes. Anything else left after
    // the number ("1,5", "1s5") would otherwise be dropped and another value set. Frequencies
    // also take the shorthand with the k as the decimal point ("1k5", "3k15").
    function readNumber(type, t, unit) {
        if (type === BrindletEnums.Frequency) {
            var k = /^(\d+)k(\d+)\s*(hz)?$/.exec(t)
            if (k)
                return Number(k[1] + "." + k[2]) * 1000
        }
        var m = /^([+-]?(?:\d+\.?\d*|\.\d+))\s*(.*)$/.exec(t)
        if (!m)
            return NaN
        return Number(m[1]) * unitFactor(type, m[2], String(unit === undefined ? "" : unit).trim().toLowerCase())
    }

    // Rounds a number to the type's edit step (GainWholedB floors it).
    function roundToStep(type, x) {
        if (type === BrindletEnums.GainWholedB)
            return Math.floor(x)
        if (type === BrindletEnums.Milliseconds96k || type === BrindletEnums.PEQWidth ||
                type === BrindletEnums.MillisecondsBallistics)
            return x
        var step = editStep(type)
        if (step <= 0)
            return x
        return Math.round(x / step) * step
    }

    // The word of a number (options as for valueText, plus isAttack); may lie out of range.
    function numberToUWORD(type, x, o) {
        var off = option(o, "offset", 0)
        var speed = soundSpeed(option(o, "temperature", 20))
        switch (type) {
        case BrindletEnums.Raw:
            return Math.round(x * option(o, "rawDivided", 1) + option(o, "rawSubtracted", 0))
        case BrindletEnums.Gain: return Math.round((x - off) * 256 + 32768)
        case BrindletEnums.GainWholedB: return Math.floor((Math.floor(x) - off) * 256 + 32768)
        case BrindletEnums.Frequency:
            return x > 0 ? Math.round(4608 * Math.log(x / 4) / Math.LN2) : -Infinity
        case BrindletEnums.SecondsFrames: return Math.round(x * 50)
        case BrindletEnums.Seconds256: return Math.round(x * 256)
        case BrindletEnums.Seconds96k: return Math.round(x * 96000)
        case BrindletEnums.MillisecondsBallistics:
            return millisecondsBallisticsToUWORD(x, option(o, "isAttack", false))
        case BrindletEnums.Milliseconds96k: return Math.round(x * 96)
        case BrindletEnums.DelayMetres: return Math.round(x / speed * 96000)
        case BrindletEnums.DelayFeet: return Math.round(x / (speed * 3.28) * 96000)
        case BrindletEnums.DelaySamples: case BrindletEnums.StereoWidth:
            return Math.round(x)
        case BrindletEnums.Balance: return Math.round(Math.max(-37, Math.min(37, x)) + 37)
        case BrindletEnums.PEQWidth: return x < 20 ? 0 : x < 60 ? 256 : x < 90 ? 512 : 896
        case BrindletEnums.PEQQ: return Math.round(x * 256)
        case BrindletEnums.TemperatureC: return Math.round(x * 256) + 0x8000
        case BrindletEnums.TemperatureF: return Math.round((x - 32) / 1.8 * 256) + 0x8000
        case BrindletEnums.TWTime: return x > 0 ? twtimeToUWORD(x) : 0
        case BrindletEnums.FrontPanelBrightness: return Math.round((x * 255) / 100 * 256)
        }
        return Math.round(x)
    }

    // Bounds a word to min..max: at or below min it becomes 0 with zeroAtMin, at or above max
    // 0 with zeroInfAtMax.
    function boundUWORD(w, minU, maxU, zeroAtMin, zeroInfAtMax) {
        if (w <= minU)
            return zeroAtMin ? 0 : minU
        if (w >= maxU)
            return zeroInfAtMax ? 0 : maxU
        return w
    }

    // The word a typed text sets, or -1 when it sets nothing. o carries the valueText
    // options and min, max, zeroAtMin, zeroInfAtMax, isAttack.
    function typedTextToUWORD(type, text, o) {
        var t = String(text).trim().toLowerCase()
        var minU = option(o, "min", 0), maxU = option(o, "max", 65535)
        var zeroAtMin = option(o, "zeroAtMin", false), zeroInfAtMax = option(o, "zeroInfAtMax", false)
        if (type === BrindletEnums.CompressorRatio) {
            var r = compressorRatioToUWORD(t)
            return r < 0 ? -1 : r
        }
        if (type === BrindletEnums.Balance) {
            var sign = 1
            if (t.indexOf("l") >= 0) {
                t = t.replace("l", " "); sign = -1
            } else if (t.indexOf("r") >= 0) {
                t = t.replace("r", " ")
            }
            var b = readNumber(BrindletEnums.Raw, t.trim())
            if (!isFinite(b))
                return -1
            return Math.round(Math.max(-37, Math.min(37, sign * b)) + 37)
        }
        if (zeroAtMin && t.indexOf("-inf") === 0)
            return 0
        if (zeroInfAtMax && t.indexOf("inf") === 0)
            return 0
        if (type === BrindletEnums.MinutesSeconds256) {
            var m = t.match(/^[0-9]+\s*m/)
            var s = t.match(/[0-9]+\s*s|[0-9]+\.?[0-9]+\s*s?$/)
            var seconds
            if (!m && !s)
                seconds = parseFloat(t)
            else
                seconds = (m ? parseInt(m[0], 10) * 60 : 0) + (s ? parseFloat(s[0]) : 0)
            // A text with no number at all sets nothing.
            return isFinite(seconds) ? seconds * 256 : -1
        }
        var x = readNumber(type, t, option(o, "unit", " dB"))
        if (isNaN(x))
            return -1
        x = roundToStep(type, x)
        var w = numberToUWORD(type, x, o)
        if (isNaN(w))
            return -1
        return boundUWORD(w, minU, maxU, zeroAtMin, zeroInfAtMax)
    }

    // The number a word shows, read back from its text (gains below -Inf by their formula).
    function shownNumber(type, u, o) {
        if (type === BrindletEnums.Gain || type === BrindletEnums.GainWholedB)
            return (u - 32768) / 256 + option(o, "offset", 0)
        return readNumber(type, valueText(type, u, { unit: option(o, "unit", " dB"), offset: option(o, "offset", 0),
                                                     temperature: option(o, "temperature", 20),
                                                     rawSubtracted: option(o, "rawSubtracted", 0),
                                                     rawDivided: option(o, "rawDivided", 1) }).toLowerCase(),
                          option(o, "unit", " dB"))
    }

    // n steps from word u (for the value edit); -1 when no step can be taken.
    function steppedUWORD(type, u, n, o) {
        var minU = option(o, "min", 0), maxU = option(o, "max", 65535)
        var zeroAtMin = option(o, "zeroAtMin", false), zeroInfAtMax = option(o, "zeroInfAtMax", false)
        function keep(w) { return Math.max(minU, Math.min(maxU, w)) }
        switch (type) {
        case BrindletEnums.PEQWidth: {
            var w = u
            for (var i = 0; i < Math.abs(n); ++i) {
                if (n > 0)
                    w = w < 256 ? 256 : w < 512 ? 512 : 896
                else
                    w = w >= 768 ? 512 : w >= 512 ? 256 : 0
            }
            return w
        }
        case BrindletEnums.Frequency: case BrindletEnums.TWTime:
            return keep(u + 450 * n)
        case BrindletEnums.CompressorRatio: case BrindletEnums.Balance:
            return keep(u + n)
        case BrindletEnums.MillisecondsBallistics: {
            var g = u - 0x8000
            var denominator = 51200 - n * g
            var s = denominator === 0 ? 1 : Math.max(1, Math.ceil(Math.abs(n * g * g / denominator)))
            var attack = g > 0 || (g === 0 && option(o, "isAttack", false))
            if (!attack)
                return keep(u + (n > 0 ? s : -s))
            return keep(u + (n > 0 ? -s : s))
        }
        case BrindletEnums.MinutesSeconds256:
            return -1
        }
        var t = valueText(type, u, o).trim().toLowerCase()
        var x
        if (zeroAtMin && t.indexOf("-inf") === 0)
            x = shownNumber(type, minU, o)
        else if (zeroInfAtMax && t.indexOf("inf") === 0)
            x = shownNumber(type, maxU, o)
        else
            x = readNumber(type, t, option(o, "unit", " dB"))
        if (isNaN(x))
            return -1
        var step = type === BrindletEnums.GainWholedB ? 1 : editStep(type)
        x = roundToStep(type, x) + n * step
        var word = numberToUWORD(type, x, o)
        if (isNaN(word))
            return -1
        return boundUWORD(word, minU, maxU, zeroAtMin, zeroInfAtMax)
    }
}
