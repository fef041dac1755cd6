import QtQuick 2.15
import QtTest 1.15
import BrindletComponents 1.0
import TWDrivers 1.0

// The singleton's conversions and the value types' texts, typed entries and steps, as tables.
TestCase {
    name: "BrindletEnums"

    TWCCFormat { id: compactFrequency; twCCType: TWCCFormat.FREQ_HZ_COMPACT; compressUnits: true }
    TWCCFormat { id: plainFrequency; twCCType: TWCCFormat.FREQ_HZ }

    function hz(f) { return Math.round(4608 * Math.log(f / 4) / Math.LN2) }

    function test_conversions_data() {
        var E = BrindletEnums
        return [
            { tag: "attack 171 is 300 ms", got: E.uwordToMillisecondsBallistics(0x8000 + 171), want: 300 },
            { tag: "attack 256", got: E.uwordToMillisecondsBallistics(0x8000 + 256), want: 200 },
            { tag: "release 256", got: E.uwordToMillisecondsBallistics(0x8000 - 256), want: 200 },
            { tag: "no change, no division by zero", got: E.uwordToMillisecondsBallistics(0x8000), want: 51200 },
            { tag: "10 ms attack", got: E.millisecondsBallisticsToUWORD(10, true), want: 0x8000 + 5120 },
            { tag: "10 ms release", got: E.millisecondsBallisticsToUWORD(10, false), want: 0x8000 - 5120 },
            { tag: "0 ms is the fastest attack", got: E.millisecondsBallisticsToUWORD(0, true), want: 0x8000 + 0x7fff },
            { tag: "time word 0", got: E.uwordToTWTime(0), want: 0 },
            { tag: "time word 1", got: E.uwordToTWTime(1), want: 1e-6 },
            { tag: "time 0", got: E.twtimeToUWORD(0), want: 0 },
            { tag: "time 1 us", got: E.twtimeToUWORD(1e-6), want: 1 },
            { tag: "time round trip", got: E.twtimeToUWORD(E.uwordToTWTime(30000)), want: 30000 },
            { tag: "ratio 0", got: E.compressorRatioIndexToString(0), want: "1 : 1" },
            { tag: "ratio 39", got: E.compressorRatioIndexToString(39), want: "40 : 1" },
            { tag: "ratio 40", got: E.compressorRatioIndexToString(40), want: "Infinite" },
            { tag: "ratio 41", got: E.compressorRatioIndexToString(41), want: "Infinite" },
            { tag: "40:1", got: E.compressorRatioToUWORD("40:1"), want: 39 },
            { tag: "inf", got: E.compressorRatioToUWORD(" Infinite "), want: 40 },
            { tag: "30:1 tie goes up", got: E.compressorRatioToUWORD("30:1"), want: 39 },
            { tag: "1.5 : 1", got: E.compressorRatioToUWORD("1.5 : 1"), want: 11 },
            { tag: "50:1 above the list", got: E.compressorRatioToUWORD("50:1"), want: -1 },
            { tag: "0.5:1 below the list", got: E.compressorRatioToUWORD("0.5:1"), want: -1 },
            { tag: "0:1", got: E.compressorRatioToUWORD("0:1"), want: 0 },
            { tag: "no colon", got: E.compressorRatioToUWORD("4"), want: -1 },
            { tag: "2m 0.5s", got: E.time256ToMinutesSecondString(30848), want: "2m 0.5s" },
            { tag: "12.0s", got: E.time256ToMinutesSecondString(3072), want: "12.0s" }]
    }
    function test_conversions(data) {
        if (typeof data.want === "number" && data.want !== 0 && Math.abs(data.want) < 1e-3)
            fuzzyCompare(data.got, data.want, 1e-12)
        else
            compare(data.got, data.want)
    }

    // Texts of the value edit (and, with readOnly, of the value text).
    function test_valueText_data() {
        var E = BrindletEnums
        return [
            { tag: "gain -0.1", type: E.Gain, u: 32768 - 13, want: "-0.1 dB" },
            { tag: "gain -0.04 has no minus", type: E.Gain, u: 32758, want: "0.0 dB" },
            { tag: "gain off", type: E.Gain, u: 0, want: "-Inf dB" },
            { tag: "gain offset and unit", type: E.Gain, u: 32768 + 256, o: { offset: 2, unit: " dBu" }, want: "3.0 dBu" },
            { tag: "gain inf at max", type: E.Gain, u: 0, o: { zeroInfAtMax: true }, want: "Inf" },
            { tag: "whole dB floors", type: E.GainWholedB, u: 32768 - 13, want: "-1 dB" },
            { tag: "whole dB off, read only", type: E.GainWholedB, u: 0, o: { unit: " X", readOnly: true }, want: "-Inf dB" },
            { tag: "raw divided", type: E.Raw, u: 107, o: { rawSubtracted: 7, rawDivided: 10 }, want: "10" },
            { tag: "raw divided by 0", type: E.Raw, u: 107, o: { rawDivided: 0 }, want: "107" },
            { tag: "raw read only", type: E.Raw, u: 107, o: { rawSubtracted: 7, readOnly: true }, want: "107" },
            { tag: "2 kHz", type: E.Frequency, u: 41314, want: "2.00kHz" },
            { tag: "20 kHz", type: E.Frequency, u: Math.round(4608 * Math.log(5000) / Math.LN2), want: "20.0kHz" },
            { tag: "100 Hz", type: E.Frequency, u: Math.round(4608 * Math.log(25) / Math.LN2), want: "100Hz" },
            { tag: "4 Hz", type: E.Frequency, u: 0, want: "4.0Hz" },
            { tag: "frames ms", type: E.SecondsFrames, u: 49, want: "980 ms" },
            { tag: "frames s", type: E.SecondsFrames, u: 75, want: "1.50 s" },
            { tag: "seconds256", type: E.Seconds256, u: 640, want: "2.50 s" },
            { tag: "seconds96k", type: E.Seconds96k, u: 48000, want: "0.50 s" },
            { tag: "attack 300 ms", type: E.MillisecondsBallistics, u: 0x8000 + 171, want: "300 ms" },
            { tag: "release 299 ms", type: E.MillisecondsBallistics, u: 0x8000 - 171, want: "299 ms" },
            { tag: "ballistics 2 decimals", type: E.MillisecondsBallistics, u: 0x8000 + 10240, want: "5.00 ms" },
            { tag: "ballistics seconds", type: E.MillisecondsBallistics, u: 0x8000 + 10, want: "5.12 s" },
            { tag: "ms96k", type: E.Milliseconds96k, u: 960, want: "10.00 ms" },
            { tag: "metres", type: E.DelayMetres, u: 96000, o: { temperature: 0 }, want: "331.30 m" },
            { tag: "feet", type: E.DelayFeet, u: 9600, o: { temperature: 0 }, want: "108.67 ft" },
            { tag: "samples", type: E.DelaySamples, u: 12, want: "12 S" },
            { tag: "balance centre", type: E.Balance, u: 37, want: "0" },
            { tag: "balance left", type: E.Balance, u: 32, want: "L 5" },
            { tag: "balance right", type: E.Balance, u: 40, want: "R 3" },
            { tag: "balance read only centre", type: E.Balance, u: 38, o: { readOnly: true }, want: "0" },
            { tag: "balance read only left", type: E.Balance, u: 37, o: { readOnly: true }, want: "L 1" },
            { tag: "width", type: E.StereoWidth, u: 80, want: "80%" },
            { tag: "peq width", type: E.PEQWidth, u: 600, want: "80 Hz" },
            { tag: "peq q", type: E.PEQQ, u: 384, want: "1.50" },
            { tag: "celsius", type: E.TemperatureC, u: 0x8000 + 10 * 256, want: "10.0 °C" },
            { tag: "fahrenheit", type: E.TemperatureF, u: 0x8000 + 10 * 256, want: "50.0 °F" },
            { tag: "time 1 us", type: E.TWTime, u: 1, want: "1 μs" },
            { tag: "time seconds", type: E.TWTime, u: BrindletEnums.twtimeToUWORD(2), want: "2.00 s" },
            { tag: "time read only", type: E.TWTime, u: 1, o: { readOnly: true }, want: "" },
            { tag: "ratio", type: E.CompressorRatio, u: 16, want: "2 : 1" },
            { tag: "minutes", type: E.MinutesSeconds256, u: 23040, want: "1m 30.0s" },
            { tag: "brightness", type: E.FrontPanelBrightness, u: 65280, want: "100%" }]
    }
    function test_valueText(data) {
        compare(BrindletEnums.valueText(data.type, data.u, data.o), data.want)
    }

    // Typed entries: the word they set, -1 for none.
    function test_typedText_data() {
        var E = BrindletEnums
        var range = { min: 0, max: 65535 }
        return [
            { tag: "2k", type: E.Frequency, text: "2k", want: 41314 },
            { tag: "2 khz", type: E.Frequency, text: " 2 KHz", want: 41314 },
            { tag: "frequency 0 is the bottom", type: E.Frequency, text: "0", want: 0 },
            { tag: "ratio 40:1", type: E.CompressorRatio, text: "40:1", want: 39 },
            { tag: "ratio 50:1 nothing", type: E.CompressorRatio, text: "50:1", want: -1 },
            { tag: "attack 10 ms", type: E.MillisecondsBallistics, text: "10", o: { isAttack: true }, want: 0x8000 + 5120 },
            { tag: "release 10 ms", type: E.MillisecondsBallistics, text: "10", want: 0x8000 - 5120 },
            { tag: "balance r 3", type: E.Balance, text: "r 3", want: 40 },
            { tag: "balance L5", type: E.Balance, text: "L5", want: 32 },
            { tag: "balance bounded", type: E.Balance, text: "l 99", want: 0 },
            { tag: "balance no number", type: E.Balance, text: "left", want: -1 },
            { tag: "gain -inf with zeroAtMin", type: E.Gain, text: "-inf", o: { zeroAtMin: true, min: 256 }, want: 0 },
            { tag: "gain rounds to 0.1", type: E.Gain, text: "-3.04 dB", want: Math.round(-3.0 * 256 + 32768) },
            { tag: "gain below min", type: E.Gain, text: "-200", o: { min: 256, max: 40000 }, want: 256 },
            { tag: "gain below min, zeroAtMin", type: E.Gain, text: "-200", o: { min: 256, zeroAtMin: true }, want: 0 },
            { tag: "gain above max, zeroInfAtMax", type: E.Gain, text: "90", o: { max: 40000, zeroInfAtMax: true }, want: 0 },
            { tag: "whole dB floors", type: E.GainWholedB, text: "-2.5", want: 32768 - 3 * 256 },
            { tag: "frames in ms", type: E.SecondsFrames, text: "400 ms", want: 20 },
            { tag: "twtime in us", type: E.TWTime, text: "1 us", want: 1 },
            { tag: "minutes and seconds", type: E.MinutesSeconds256, text: "1m 30s", want: 23040 },
            { tag: "seconds only", type: E.MinutesSeconds256, text: "5", want: 1280 },
            { tag: "minutes, no number", type: E.MinutesSeconds256, text: "abc", want: -1 },
            { tag: "temperature F", type: E.TemperatureF, text: "50", want: 0x8000 + 2560 },
            { tag: "peq width", type: E.PEQWidth, text: "45", want: 256 },
            { tag: "no number", type: E.Gain, text: "abc", want: -1 },
            { tag: "empty", type: E.Gain, text: "  ", want: -1 },
            { tag: "infinite number", type: E.Raw, text: "Infinity", want: -1 },
            // Every way of writing 1.5 kHz reads as 1.5 kHz; a text with more after its number
            // than a unit the type takes sets nothing, rather than the number before it.
            { tag: "1k5", type: E.Frequency, text: "1k5", want: hz(1500) },
            { tag: "1.5k", type: E.Frequency, text: "1.5k", want: hz(1500) },
            { tag: "1500", type: E.Frequency, text: "1500", want: hz(1500) },
            { tag: "1.5 kHz", type: E.Frequency, text: "1.5 kHz", want: hz(1500) },
            { tag: "1500 Hz", type: E.Frequency, text: "1500 Hz", want: hz(1500) },
            { tag: "3k15", type: E.Frequency, text: "3k15", want: hz(3150) },
            { tag: "1,5k", type: E.Frequency, text: "1,5k", want: -1 },
            { tag: "1k5k", type: E.Frequency, text: "1k5k", want: -1 },
            { tag: "12abc", type: E.Frequency, text: "12abc", want: -1 },
            { tag: "frequency in dB", type: E.Frequency, text: "3 dB", want: -1 },
            { tag: "gain 3 dB", type: E.Gain, text: "+3dB", want: 32768 + 3 * 256 },
            { tag: "gain in its own unit", type: E.Gain, text: "-2 dB/s", o: { unit: " dB/s" }, want: 32768 - 2 * 256 },
            { tag: "gain -3,5", type: E.Gain, text: "-3,5", want: -1 },
            { tag: "gain 6k", type: E.Gain, text: "6k", want: -1 },
            { tag: "whole dB 2x", type: E.GainWholedB, text: "2x", want: -1 },
            { tag: "q 1.5", type: E.PEQQ, text: "1.5", want: 384 },
            { tag: "q 1,5", type: E.PEQQ, text: "1,5", want: -1 },
            { tag: "seconds256 in ms", type: E.Seconds256, text: "500 ms", want: 128 },
            { tag: "seconds96k 1s5", type: E.Seconds96k, text: "1s5", want: -1 },
            { tag: "frames 2 sec", type: E.SecondsFrames, text: "2 sec", want: -1 },
            { tag: "ballistics in s", type: E.MillisecondsBallistics, text: "5.12 s", o: { isAttack: true }, want: 0x8000 + 10 },
            { tag: "twtime 1 ms", type: E.TWTime, text: "1 ms", want: BrindletEnums.twtimeToUWORD(0.001) },
            { tag: "twtime 1 mm", type: E.TWTime, text: "1 mm", want: -1 },
            { tag: "celsius", type: E.TemperatureC, text: "10 °C", want: 0x8000 + 2560 },
            { tag: "balance L 5x", type: E.Balance, text: "L 5x", want: -1 }]
    }
    function test_typedText(data) {
        compare(BrindletEnums.typedTextToUWORD(data.type, data.text, data.o ? data.o : {}), data.want)
    }

    // What the value formats write reads back as the value written: the control's own texts to
    // the same text (Q left out: typed Qs round to its 0.05 step), and the compact and plain
    // frequency formats to within their last digit.
    function test_written_texts_read_back() {
        var E = BrindletEnums
        var types = [E.Gain, E.Frequency, E.SecondsFrames, E.Seconds256, E.MillisecondsBallistics,
                     E.Milliseconds96k, E.DelayMetres, E.DelayFeet, E.DelaySamples, E.StereoWidth,
                     E.TemperatureC, E.TemperatureF, E.TWTime]
        for (var i = 0; i < types.length; ++i) {
            for (var u = 500; u < 65536; u += 997) {
                var shown = E.valueText(types[i], u, {})
                var w = E.typedTextToUWORD(types[i], shown, {})
                verify(w >= 0, "type " + types[i] + " word " + u + " text " + shown)
                compare(E.valueText(types[i], w, {}), shown, "type " + types[i] + " word " + u)
            }
        }
        var formats = [compactFrequency, plainFrequency]
        for (var f = 0; f < formats.length; ++f) {
            for (var v = 0; v < 65536; v += 509) {
                var text = formats[f].interpretValue(v) + formats[f].interpretUnits(v)
                var typed = E.typedTextToUWORD(E.Frequency, text, {})
                verify(typed >= 0, text)
                verify(Math.abs(typed - v) <= 4608 * Math.log(1.04) / Math.LN2, text + " read as word " + typed + ", not " + v)
            }
        }
    }

    function test_steps_data() {
        var E = BrindletEnums
        return [
            { tag: "balance L5 up", type: E.Balance, u: 32, n: 1, want: 33 },
            { tag: "balance L5 down", type: E.Balance, u: 32, n: -1, want: 31 },
            { tag: "gain up 0.1", type: E.Gain, u: 32768, n: 1, want: 32794 },
            { tag: "gain down 5 steps", type: E.Gain, u: 32768, n: -5, want: 32768 - 128 },
            { tag: "gain from -inf", type: E.Gain, u: 0, n: 1, o: { zeroAtMin: true, min: 32768 - 256 * 80 }, want: 32768 - 256 * 80 + 26 },
            { tag: "frequency +450", type: E.Frequency, u: 1000, n: 2, want: 1900 },
            { tag: "frequency kept in range", type: E.Frequency, u: 1000, n: 5, o: { max: 2000 }, want: 2000 },
            { tag: "peq width up", type: E.PEQWidth, u: 300, n: 1, want: 512 },
            { tag: "peq width down", type: E.PEQWidth, u: 800, n: -1, want: 512 },
            { tag: "peq width 2 up", type: E.PEQWidth, u: 0, n: 2, want: 512 },
            { tag: "release up lengthens", type: E.MillisecondsBallistics, u: 0x8000 - 256, n: 1, want: 0x8000 - 254 },
            { tag: "attack up lengthens", type: E.MillisecondsBallistics, u: 0x8000 + 256, n: 1, want: 0x8000 + 254 },
            { tag: "release, zero denominator", type: E.MillisecondsBallistics, u: 0x8000 - 51200 / 5, n: -5, want: 0x8000 - 10241 },
            { tag: "frames step", type: E.SecondsFrames, u: 100, n: 1, want: 101 },
            { tag: "raw", type: E.Raw, u: 10, n: -1, want: 9 },
            { tag: "minutes do not step", type: E.MinutesSeconds256, u: 10, n: 1, want: -1 }]
    }
    function test_steps(data) {
        compare(BrindletEnums.steppedUWORD(data.type, data.u, data.n, data.o ? data.o : {}), data.want)
    }
}
