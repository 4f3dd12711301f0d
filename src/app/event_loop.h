#pragma once

#include "platform/gui.h"

namespace app {

// The wait when no frame will be shown (the screen is closed or cannot be seen): what still
// needs the passes (the end of a file, the position bar, a station that does not answer) is
// served well at 20 passes a second, and clicks and timers end the wait at once.
constexpr int kIdlePassWaitMs = 50;

// How long this pass waits for an event: not at all while frames are shown (the present paces
// the loop), kIdlePassWaitMs when no frame will be shown.
int PassWaitMs();
// One pass: wait for at most one event, dispatch it, then run the per-pass tail.
void RunPass();
// Passes forever; the program ends only through ExitProgram.
[[noreturn]] void RunEventLoop();

// Hands an event to the rules of the window it belongs to; other windows' events are dropped.
void DispatchEvent(const platform::Event& event);
// Runs on every pass, after the event: playback, marquee, present.
void RunPerPassTail();

}  // namespace app
