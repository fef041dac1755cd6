#pragma once
// Held transmits. While a thread holds the message-poll lock (or the message-poll thread
// works through a batch of messages), what it sends to a peer waits in that connection's
// queue and goes out in one write, from this thread, when it lets go: the replies to one
// message, or the values of one tick, leave together and without a hop to the connection's
// thread. The calls nest; the outermost release writes out.
#include "TWNetTypes.h"

void SyscallHoldTransmits();
void SyscallReleaseTransmits();
bool SyscallTransmitsHeld();
// A connection keeps a frame back for this thread's release; false (keep nothing back) for an
// id outside 1..20, which no release would reach.
bool SyscallNoteHeldTransmit(UWORD connectionId);
// True once this thread's oldest held frame has waited HELD_TRANSMIT_LIMIT_NS (and the
// wait starts again): a long hold (a page built under the lock, a long delivery) then
// writes out as it goes, so that no value waits for the release.
bool SyscallHeldTransmitDue();
constexpr long long HELD_TRANSMIT_LIMIT_NS = 2000000;
// Writes out what this thread holds now, still holding.
void SyscallFlushHeldTransmits();
// Writes out whatever any thread keeps back, on every connection: the action tick's safety net
// for a holder that keeps the lock long after its last send.
void SyscallFlushAllHeldTransmits();
