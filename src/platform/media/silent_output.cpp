#include "platform/media/silent_output.h"

namespace platform::media {
namespace {

using namespace std::chrono_literals;
using Clock = RealTimeQueue::Clock;

constexpr int kChunkFrames = 2048;
// Rendered ahead of the clock: a wake-up about every tenth of a second.
constexpr std::uint64_t kLeadFrames = kOutputRate / 5;
// How soon to ask again when the channel waits for sound.
constexpr auto kRetry = 20ms;

}  // namespace

SilentOutput::~SilentOutput() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (clock_.joinable()) clock_.join();
}

bool SilentOutput::Start(RenderCallback render) {
    render_ = std::move(render);
    buffer_.resize(static_cast<std::size_t>(kChunkFrames) * kOutputChannels);
    clock_ = std::thread([this] { Run(); });
    return true;
}

std::uint64_t SilentOutput::QueuedFrames() { return queue_.Queued(Clock::now()); }

// The clock refills at once, so that what comes next is not held back by a long sleep.
void SilentOutput::Flush() {
    queue_.Flush(Clock::now());
    wake_.notify_one();
}

void SilentOutput::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const bool waiting_for_sound = !FillAhead();
        const auto until_half = std::chrono::duration<double>(
            static_cast<double>(queue_.Queued(Clock::now())) / kOutputRate / 2);
        wake_.wait_for(lock,
                       waiting_for_sound ? std::chrono::duration<double>(kRetry) : until_half);
    }
}

// False when the channel gave less than was asked (it waits for sound).
bool SilentOutput::FillAhead() {
    while (queue_.Queued(Clock::now()) < kLeadFrames) {
        const int filled = render_(buffer_.data(), kChunkFrames);
        queue_.Handed(static_cast<std::uint64_t>(filled), Clock::now());
        if (filled < kChunkFrames) return false;
    }
    return true;
}

}  // namespace platform::media
