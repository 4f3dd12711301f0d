#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::media {

// A single-producer single-consumer ring of interleaved stereo float frames. The decoder thread
// writes, the output thread reads; neither ever blocks the other.
class FrameRing {
 public:
    static constexpr int kChannels = 2;

    explicit FrameRing(std::size_t capacity_frames)
        : samples_((capacity_frames + 1) * kChannels), capacity_(capacity_frames + 1) {}

    std::size_t Readable() const {
        const std::size_t write = write_.load(std::memory_order_acquire);
        const std::size_t read = read_.load(std::memory_order_relaxed);
        return (write + capacity_ - read) % capacity_;
    }

    std::size_t Writable() const { return capacity_ - 1 - ReadableFromWriter(); }

    // Producer only. Writes as many frames as fit; returns how many. The frames go in at most
    // two copies, up to the end of the storage and on from its start: every frame of the
    // program passes here, and a division per frame cost more than the copy.
    std::size_t Write(const float* frames, std::size_t count) {
        count = std::min(count, Writable());
        const std::size_t write = write_.load(std::memory_order_relaxed);
        const std::size_t to_end = std::min(count, capacity_ - write);
        std::copy_n(frames, to_end * kChannels, samples_.data() + write * kChannels);
        std::copy_n(frames + to_end * kChannels, (count - to_end) * kChannels, samples_.data());
        write_.store((write + count) % capacity_, std::memory_order_release);
        return count;
    }

    // Consumer only. Reads up to count frames; returns how many.
    std::size_t Read(float* frames, std::size_t count) {
        count = std::min(count, Readable());
        const std::size_t read = read_.load(std::memory_order_relaxed);
        const std::size_t to_end = std::min(count, capacity_ - read);
        std::copy_n(samples_.data() + read * kChannels, to_end * kChannels, frames);
        std::copy_n(samples_.data(), (count - to_end) * kChannels, frames + to_end * kChannels);
        read_.store((read + count) % capacity_, std::memory_order_release);
        read_count_ += count;
        return count;
    }

    // Consumer only. Passes over up to count frames unread; returns how many.
    std::size_t Skip(std::size_t count) {
        count = std::min(count, Readable());
        read_.store((read_.load(std::memory_order_relaxed) + count) % capacity_,
                    std::memory_order_release);
        read_count_ += count;
        return count;
    }

    // Consumer only. The frames read or passed over since the ring was made.
    std::uint64_t ReadCount() const { return read_count_; }

 private:
    std::size_t ReadableFromWriter() const {
        const std::size_t read = read_.load(std::memory_order_acquire);
        const std::size_t write = write_.load(std::memory_order_relaxed);
        return (write + capacity_ - read) % capacity_;
    }

    std::vector<float> samples_;
    std::size_t capacity_;
    std::atomic<std::size_t> read_{0};
    std::atomic<std::size_t> write_{0};
    std::uint64_t read_count_ = 0;
};

}  // namespace platform::media
