/*
 * Keeps the last kFrames of rendered output in a ring indexed by each frame's number since the
 * first render, together with blocks that note how many leading frames of each render came from
 * the channel. Append writes frames and records a block, and Truncate forgets frames the output
 * dropped. Readers count or copy the channel's frames from some point on, or take left samples
 * ending at a frame. They all go through Visit, which clips a range to what is still kept and
 * hands it over in contiguous pieces.
 */
#include "platform/media/playout_history.h"

#include <algorithm>

#include "platform/media/output_format.h"

namespace platform::media {

static_assert(PlayoutHistory::kFrames == 3 * kOutputRate);

const float* PlayoutHistory::At(std::uint64_t frame) const {
    // Frame numbers count from the first frame ever rendered; the modulus maps them onto the ring,
    // so frame kFrames reuses slot 0.
    return ring_.data() + (frame % kFrames) * kOutputChannels;
}

void PlayoutHistory::Append(const float* frames, int count, int from_channel) {
    const auto total = static_cast<std::uint64_t>(count);
    // Only the last kFrames of a huge block can be kept.
    const std::uint64_t skipped = total > kFrames ? total - kFrames : 0;
    // In at most two copies, up to the end of the ring and on from its start.
    for (std::uint64_t i = skipped; i < total;) {
        // Example: with rendered_ at kFrames - 300 and count 500, the first piece fills the last
        // 300 slots and the second puts 200 frames from slot 0.
        const std::uint64_t slot = (rendered_ + i) % kFrames;
        const std::uint64_t piece = std::min(total - i, kFrames - slot);
        std::copy_n(frames + i * kOutputChannels, piece * kOutputChannels,
                    ring_.data() + slot * kOutputChannels);
        i += piece;
    }
    // A negative from_channel counts as none; the block's first from_channel frames are the
    // channel's.
    blocks_.push_back({rendered_, total, static_cast<std::uint64_t>(std::max(from_channel, 0))});
    rendered_ += total;
    // Blocks wholly older than the ring still holds go, so blocks_ only covers kept frames.
    while (!blocks_.empty() && blocks_.front().start + blocks_.front().count <= Oldest())
        blocks_.pop_front();
}

void PlayoutHistory::Truncate(std::uint64_t frame) {
    if (frame >= rendered_) return;
    while (!blocks_.empty() && blocks_.back().start >= frame) blocks_.pop_back();
    if (!blocks_.empty()) {
        Block& last = blocks_.back();
        // The block straddling the cut is shortened, and its channel frames can never outnumber
        // its frames.
        last.count = std::min(last.count, frame - last.start);
        last.from_channel = std::min(last.from_channel, last.count);
    }
    rendered_ = frame;
}

std::uint64_t PlayoutHistory::ChannelFramesFrom(std::uint64_t frame) const {
    std::uint64_t frames = 0;
    for (const Block& block : blocks_) {
        const std::uint64_t channel_end = block.start + block.from_channel;
        if (channel_end > frame) frames += channel_end - std::max(block.start, frame);
    }
    return frames;
}

std::vector<float> PlayoutHistory::TakeChannelFramesFrom(std::uint64_t frame) const {
    std::vector<float> taken;
    for (const Block& block : blocks_) {
        // Oldest bounds this because overwritten slots hold other frames; the outer max leaves the
        // range empty when no channel frames follow `from`.
        const std::uint64_t from = std::max({block.start, frame, Oldest()});
        Visit(from, std::max(from, block.start + block.from_channel),
              [&taken](const float* frames, int count) {
                  taken.insert(taken.end(), frames,
                               frames + static_cast<std::size_t>(count) * kOutputChannels);
              });
    }
    return taken;
}

void PlayoutHistory::LeftBefore(std::uint64_t end, float* out, int count) const {
    const auto wanted = static_cast<std::uint64_t>(count);
    end = std::min(end, rendered_);
    const std::uint64_t from = end > wanted ? end - wanted : 0;
    // Frames before the first one kept (or before the first one ever) are silence.
    const std::uint64_t kept_from = std::min(std::max(from, Oldest()), end);
    // Example: count 1024 and end 500 with nothing overwritten gives from 0, kept_from 0, then 524
    // zeros followed by 500 samples.
    const std::uint64_t missing = wanted - (end - kept_from);
    std::fill(out, out + missing, 0.0f);
    float* next = out + missing;
    Visit(from, end, [&next](const float* frames, int frame_count) {
        // Only the left channel of each frame is written out.
        for (int i = 0; i < frame_count; ++i) *next++ = frames[i * kOutputChannels];
    });
}

void PlayoutHistory::Visit(std::uint64_t from, std::uint64_t to,
                           const std::function<void(const float*, int)>& visit) const {
    from = std::max(from, Oldest());
    to = std::min(to, rendered_);
    while (from < to) {
        const std::uint64_t until_wrap = kFrames - from % kFrames;
        const std::uint64_t count = std::min(to - from, until_wrap);
        visit(At(from), static_cast<int>(count));
        from += count;
    }
}

}  // namespace platform::media
