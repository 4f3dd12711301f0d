#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/output_device.h"
#include "platform/media/real_time_queue.h"

namespace platform::media {

// No sound at all: rendered audio is taken at the pace it would be heard and thrown away, so
// that positions, the spectrum, the recorder and the end of a file behave exactly as with
// sound. It wakes a few times a second.
class SilentOutput final : public OutputDevice {
 public:
    ~SilentOutput() override;

    bool Start(RenderCallback render) override;
    void Hold() override { mutex_.lock(); }
    void Release() override { mutex_.unlock(); }
    std::uint64_t QueuedFrames() override;
    void Flush() override;
    void SetGain(float) override {}

 private:
    void Run();
    bool FillAhead();

    RenderCallback render_;
    std::vector<float> buffer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    RealTimeQueue queue_;    // guarded by mutex_
    bool stopping_ = false;  // guarded by mutex_
    std::thread clock_;
};

}  // namespace platform::media
