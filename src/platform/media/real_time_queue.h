#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/media/output_format.h"

namespace platform::media {

// What a device that plays in real time still has to play, for devices that cannot say it
// themselves: every frame handed over is taken as heard one sample period after the one before,
// never earlier than it was handed over.
class RealTimeQueue {
 public:
    using Clock = std::chrono::steady_clock;

    void Handed(std::uint64_t frames, Clock::time_point now) {
        Advance(now);
        handed_ += frames;
    }
    std::uint64_t Queued(Clock::time_point now) {
        Advance(now);
        return handed_ - static_cast<std::uint64_t>(heard_);
    }
    void Flush(Clock::time_point now) {
        Advance(now);
        handed_ = static_cast<std::uint64_t>(heard_);
        heard_ = static_cast<double>(handed_);
    }

 private:
    void Advance(Clock::time_point now) {
        const std::chrono::duration<double> elapsed = now - last_;
        last_ = now;
        heard_ = std::min(static_cast<double>(handed_), heard_ + elapsed.count() * kOutputRate);
    }

    std::uint64_t handed_ = 0;
    double heard_ = 0;
    Clock::time_point last_{};
};

}  // namespace platform::media
