#pragma once

#include <cstdint>
#include <functional>

namespace platform::media {

// Fills up to `frames` interleaved stereo float frames in the output format (output_format.h)
// and returns how many it filled, from the start of `out`. It fills fewer only while the
// channel waits for sound to arrive, so that no long stretch of silence is queued ahead of it;
// the device then asks again soon. Called on the device's own thread, with the device held.
using RenderCallback = std::function<int(float* out, int frames)>;

// Where rendered audio goes to be heard. The device keeps a queue of rendered frames not yet
// heard, as long as it likes; the engine learns from it which frame is heard now.
class OutputDevice {
 public:
    virtual ~OutputDevice() = default;

    // Begins asking `render` for audio; false when the device cannot be opened, and nothing
    // is ever asked then. Called once.
    virtual bool Start(RenderCallback render) = 0;
    // Holds off calls of `render` while held, so that the caller sees the queue as it is.
    // Not recursive; never held from inside `render`, which runs held already.
    virtual void Hold() = 0;
    virtual void Release() = 0;
    // Frames handed over by `render` and not heard yet. Held, or from inside `render`.
    virtual std::uint64_t QueuedFrames() = 0;
    // Drops the queue: its frames are never heard, and QueuedFrames() is 0 afterwards. Held.
    virtual void Flush() = 0;
    // The gain of everything heard from now on, queued frames included. Held.
    virtual void SetGain(float gain) = 0;
    // True once the device has stopped asking for audio for good (its sound server went
    // away). Any thread.
    virtual bool Failed() const { return false; }
};

}  // namespace platform::media
