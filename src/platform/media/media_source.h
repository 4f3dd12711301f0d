#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/media/frame_ring.h"
#include "platform/media/time_shift_store.h"

namespace platform::media {

class Decoder;

// Where a station's time shift keeps what arrives, and for how long; no time shift with 0
// minutes.
struct TimeShiftRules {
    std::string folder;
    int minutes = 0;
};

// One opened file or station, decoded ahead into a ring of output frames by a worker thread.
// A station with a time shift has a second thread, which receives the stream into the store
// however far behind the worker plays (a paused channel does not drain the ring, and the worker
// waits). Opening blocks the caller; everything else is safe from the threads noted.
class MediaSource {
 public:
    // Opens a local file, or a station address (http, https, a .pls/.m3u/.asx playlist, HLS).
    // Null when it cannot be opened; a station's open ends within 10 s. Setting `stop` ends the
    // open at once, and later the source's network waits; null makes a flag of its own.
    static std::unique_ptr<MediaSource> Open(const std::string& source, bool station,
                                             std::shared_ptr<std::atomic<bool>> stop = nullptr,
                                             const TimeShiftRules& time_shift = {});
    // Stops the worker (interrupting any network wait) and closes the file or connection.
    ~MediaSource();
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    // The exact decoded length of a local file in ms, 0 for a station. Any thread.
    int LengthMs() const { return length_ms_; }
    // Decoded frames waiting; read by the output thread only.
    FrameRing& Frames() { return frames_; }
    // True once a local file is decoded to its end; never for a station, which reconnects.
    bool DecodingEnded() const { return decoding_ended_.load(std::memory_order_acquire); }
    // The station's last ICY title, UTF-8, as received. Any thread.
    std::string Title() const;
    // The title of the frame `frame` of the ring (counted from the first frame ever written),
    // which is heard later than it is received. Any thread.
    std::string TitleAt(std::uint64_t frame) const;

    // A station with a time shift: what it keeps and where in it a frame of the ring was
    // received, in the store's frames. Any thread.
    bool HasTimeShift() const { return store_ != nullptr; }
    TimeShiftStore::Span Kept() const;
    std::uint64_t StoreFrameAt(std::uint64_t frame) const;
    // Plays on from `store_frame` of the time shift, beyond live plays live. What the ring holds
    // until then is passed over, unheard: once SeekPending is false, every frame of the ring
    // before DiscardBefore. GUI thread.
    void SeekTo(std::uint64_t store_frame);
    // Where the last seek goes, in the store's frames. Any thread.
    std::uint64_t SeekTarget() const { return seek_target_.load(std::memory_order_acquire); }
    // Output thread.
    bool SeekPending() const { return seek_pending_.load(std::memory_order_acquire); }
    std::uint64_t DiscardBefore() const { return discard_before_.load(std::memory_order_acquire); }

 private:
    // The station's title from a frame of the ring on.
    struct TitleFrom {
        std::uint64_t frame = 0;
        std::string title;
    };
    // A frame of the ring and the frame of the time shift it came from; the frames after it
    // follow on, until the next place.
    struct Place {
        std::uint64_t frame = 0;
        std::uint64_t store_frame = 0;
    };

    MediaSource(std::unique_ptr<Decoder> decoder, std::string address, bool station, int length_ms,
                std::shared_ptr<std::atomic<bool>> stopping, std::unique_ptr<TimeShiftStore> store);
    void Run();
    void StayConnected(void (MediaSource::*until_end)());
    void DecodeUntilEnd();
    void ReceiveUntilEnd();
    void PlayFromStore();
    bool Sleep(std::chrono::steady_clock::duration wait, bool until_seek = false);
    void WriteFrames(const float* frames, int count);
    std::optional<std::string> PollTitle();
    void TitleFromHere(std::string title);
    void PlaceHere(const TimeShiftStore::Packet& packet);

    std::unique_ptr<Decoder> decoder_;
    const std::string address_;
    const bool station_;
    const int length_ms_;
    FrameRing frames_;
    // Shared with FFmpeg's connection: a stop interrupts its network waits.
    std::shared_ptr<std::atomic<bool>> stopping_;
    std::atomic<bool> decoding_ended_{false};
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    // Frames ever written to the ring; the worker's.
    std::uint64_t written_ = 0;
    // Guards the title received and the marks along the ring.
    mutable std::mutex title_mutex_;
    std::string title_;
    std::deque<TitleFrom> titles_;  // the latest few, oldest first
    std::deque<Place> places_;      // the same
    std::atomic<bool> seek_pending_{false};
    std::atomic<std::uint64_t> seek_target_{0};
    std::atomic<std::uint64_t> discard_before_{0};
    std::unique_ptr<TimeShiftStore> store_;
    std::thread worker_;
    std::thread receiver_;
};

}  // namespace platform::media
