#pragma once

namespace platform {

// A developer's trace on stderr, switched on by VEXA_RADIO_DEBUG=1 in the environment (read once,
// at the first call of either function; any other value, or none, leaves the program silent).
// Used by the platform's own code only: why a source did not open, each reconnection, the audio
// device chosen.

// Whether the trace is on. Any thread.
bool DebugTraceOn();

// When the trace is on, writes one line "vexa-radio: HH:MM:SS.mmm <text>" to stderr, the text
// formatted as by printf (a trailing newline is not needed); does nothing otherwise. Any thread:
// each line goes out in one write, so lines from different threads never mix.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
