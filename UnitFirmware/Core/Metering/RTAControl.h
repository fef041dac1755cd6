#pragma once
// The two real-time analysers of the monitor processor.
// stand-in: the full analyser control, which sets up the analysers in the monitor processor, replaces it.

class cFPGAMonitorProc;

class cRTAControl
{
public:
    // Sets up the two analysers (nothing to write without the processor).
    static void InitaliseRTA(cFPGAMonitorProc* monitorProcessor);
};
