#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace platform::media {

// The last seconds of audio handed to the output, numbered from the first frame ever handed,
// kept for the moment each frame is heard: the spectrum of that moment, the recording, and
// taking back what was not heard when playback pauses. Each block handed over begins with the
// channel's frames and ends with silence. Not thread-safe: the engine guards it.
class PlayoutHistory {
 public:
    // Longer than any output's queue, plus a spectrum's worth.
    static constexpr std::size_t kFrames = 3 * 44100;

    // Frames handed over so far; the next one handed is numbered so.
    std::uint64_t Rendered() const { return rendered_; }
    // The oldest frame still kept.
    std::uint64_t Oldest() const { return rendered_ > kFrames ? rendered_ - kFrames : 0; }
    // Keeps a block of `count` frames, the first `from_channel` of them the channel's.
    void Append(const float* frames, int count, int from_channel);
    // Forgets the frames from `frame` on: they were never heard, and what is handed next takes
    // their numbers.
    void Truncate(std::uint64_t frame);
    // How many of the frames from `frame` on came from the channel.
    std::uint64_t ChannelFramesFrom(std::uint64_t frame) const;
    // The channel's frames from `frame` on, in order, interleaved.
    std::vector<float> TakeChannelFramesFrom(std::uint64_t frame) const;
    // The left channel of the `count` frames before `end`; 0 for frames not kept.
    void LeftBefore(std::uint64_t end, float* out, int count) const;
    // Hands the frames in [from, to) that are kept to `visit`, in at most two pieces.
    void Visit(std::uint64_t from, std::uint64_t to,
               const std::function<void(const float*, int)>& visit) const;

 private:
    struct Block {
        std::uint64_t start;
        std::uint64_t count;
        std::uint64_t from_channel;
    };
    const float* At(std::uint64_t frame) const;

    std::vector<float> ring_ = std::vector<float>(kFrames * 2);
    std::deque<Block> blocks_;
    std::uint64_t rendered_ = 0;
};

}  // namespace platform::media
