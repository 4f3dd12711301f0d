#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/media/output_device.h"
#include "platform/media/output_format.h"

namespace fixtures {

// An output device driven by the test: it renders only when pulled, and the test says how many
// of the frames handed over have been heard. What it was handed is kept, for comparison.
class ManualOutput final : public platform::media::OutputDevice {
 public:
    bool Start(platform::media::RenderCallback render) override {
        render_ = std::move(render);
        return true;
    }
    void Hold() override { mutex_.lock(); }
    void Release() override { mutex_.unlock(); }
    std::uint64_t QueuedFrames() override { return handed_ - heard_; }
    void Flush() override { handed_ = heard_; }
    void SetGain(float gain) override { gain_ = gain; }

    // Asks the engine for `frames` and returns how many it gave.
    int Pull(int frames) {
        std::lock_guard lock(mutex_);
        std::vector<float> block(static_cast<std::size_t>(frames) *
                                 platform::media::kOutputChannels);
        const int filled = render_(block.data(), frames);
        handed_ += static_cast<std::uint64_t>(filled);
        block.resize(static_cast<std::size_t>(filled) * platform::media::kOutputChannels);
        pulled.push_back(std::move(block));
        return filled;
    }
    // Everything handed over since the test last took it, interleaved.
    std::vector<float> TakePulled() {
        std::vector<float> all;
        for (const std::vector<float>& block : pulled)
            all.insert(all.end(), block.begin(), block.end());
        pulled.clear();
        return all;
    }
    void SetHeard(std::uint64_t frame) {
        std::lock_guard lock(mutex_);
        heard_ = frame;
    }
    std::uint64_t Handed() const { return handed_; }
    float Gain() const { return gain_; }

    std::vector<std::vector<float>> pulled;

 private:
    platform::media::RenderCallback render_;
    std::mutex mutex_;
    std::uint64_t handed_ = 0;
    std::uint64_t heard_ = 0;
    float gain_ = 1.0f;
};

}  // namespace fixtures
