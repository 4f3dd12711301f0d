#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

struct AVCodecParameters;
struct AVPacket;

namespace platform::media {

// The compressed stream of a station as it arrives, kept in a file so that a pause holds the
// broadcast: the receiver appends every packet, the player takes them in order behind it, as
// far behind as the listener paused. The file is unnamed (it goes with the program, however the
// program ends) and bounded both in time and in bytes; past either bound the oldest packets
// are dropped, and a player that was still behind them goes on from the oldest one kept.
// Time is counted in output frames from the first packet ever appended. Thread-safe; one
// receiver and one player.
class TimeShiftStore {
 public:
    // How a connection's packets are decoded. Shared with the player while it decodes them.
    struct Format {
        Format(const AVCodecParameters* parameters, AVRational time_base);
        ~Format();
        Format(const Format&) = delete;
        Format& operator=(const Format&) = delete;
        AVCodecParameters* parameters = nullptr;
        AVRational time_base{1, 1};
    };
    // One packet for the player.
    struct Packet {
        std::vector<std::uint8_t> data;  // `size` bytes, then the padding a codec reads past
        std::uint32_t size = 0;
        std::shared_ptr<const Format> format;
        std::uint64_t start_frame = 0;
        std::uint32_t frames = 0;
        // Something was skipped just before it: the connection dropped, or the oldest packets
        // were dropped past the player, or the player was moved.
        bool jump = false;
        bool moved = false;  // the first packet after MoveTo
        // The station's title from this packet on, when it changed here or was skipped to.
        bool title_changed = false;
        std::string title;
    };
    // The stretch kept, in output frames.
    struct Span {
        std::uint64_t oldest = 0;
        std::uint64_t live = 0;
        std::uint64_t bytes = 0;  // ever appended
    };

    // In `folder`, created if need be; null (and traced) when no file can be made there.
    static std::unique_ptr<TimeShiftStore> Create(const std::string& folder, int minutes);
    ~TimeShiftStore();
    TimeShiftStore(const TimeShiftStore&) = delete;
    TimeShiftStore& operator=(const TimeShiftStore&) = delete;

    // Receiver. A new connection: the packets appended from now on decode with this format and
    // follow a jump.
    void BeginConnection(const AVCodecParameters* parameters, AVRational time_base);
    // Receiver. Keeps an audio packet of the current connection. Nothing happens when no
    // connection began, or when the packet is larger than a packet may be.
    void Append(const AVPacket& packet);
    // Receiver. The station's title from the next packet on.
    void MarkTitle(const std::string& title);

    // Player. Waits for the next packet until one is kept or `stop` is set (and Wake called);
    // false when stopped.
    bool Take(Packet* packet, const std::atomic<bool>& stop);
    // Any thread. The next Take gives the packet played at `frame`: the oldest kept before the
    // span, the newest after it.
    void MoveTo(std::uint64_t frame);
    // Any thread: ends a Take's wait so that it looks at its stop flag.
    void Wake();

    // Any thread.
    Span Kept() const;

    // Bytes a packet may hold; a larger one is not audio of a radio station.
    static constexpr std::uint32_t kLargestPacket = 1 << 20;
    static constexpr std::uint64_t kBlockBytes = 64 << 10;

 private:
    // Records follow each other in bytes and in time, so each needs only its own length in
    // both: an hour of a station is some 150,000 of them.
    struct Record {
        std::uint32_t size = 0;
        std::uint16_t frames = 0;
        bool jump = false;
    };
    struct Connection {
        std::uint64_t first_record = 0;
        std::shared_ptr<const Format> format;
    };
    struct TitleMark {
        std::uint64_t record = 0;  // from this record on
        std::uint64_t serial = 0;  // counts marks, from 1
        std::string title;
    };

    TimeShiftStore(int fd, std::uint64_t capacity_bytes, std::uint64_t span_frames);
    std::uint64_t FramesOf(const AVPacket& packet, const Format& format) const;
    void MakeRoom(std::uint32_t size, std::uint32_t frames);
    void DropOldest();
    void WriteBytes(const std::uint8_t* bytes, std::uint32_t size);
    void FlushTail();
    void GiveTitle(std::uint64_t record, Packet* packet);
    void ReadBytes(std::uint64_t offset, std::uint8_t* out, std::uint32_t size);
    std::uint64_t EndRecord() const { return first_record_ + records_.size(); }
    const Connection& ConnectionOf(std::uint64_t record) const;
    const TitleMark* TitleAt(std::uint64_t record) const;

    const int fd_;
    const std::uint64_t capacity_bytes_;  // a whole number of blocks
    const std::uint64_t span_frames_;

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Record> records_;
    std::uint64_t first_record_ = 0;
    std::uint64_t front_offset_ = 0;  // where the oldest record kept starts in bytes...
    std::uint64_t front_frame_ = 0;   // ...and in time
    std::deque<Connection> connections_;
    std::deque<TitleMark> titles_;
    std::uint64_t title_serial_ = 0;  // marks ever made
    std::uint64_t title_given_ = 0;   // the serial of the mark the player was last given
    bool jump_next_ = false;          // the next record appended follows a jump
    std::uint64_t end_offset_ = 0;    // bytes ever appended
    std::uint64_t end_frame_ = 0;
    std::vector<std::uint8_t> tail_;    // the block being filled, not yet in the file...
    std::uint64_t tail_start_ = 0;      // ...which begins here
    std::vector<std::uint8_t> cached_;  // one block read back from the file
    std::uint64_t cached_block_ = ~0ull;
    std::uint64_t player_next_ = 0;    // the record the player takes next...
    std::uint64_t player_offset_ = 0;  // ...which starts here in bytes...
    std::uint64_t player_frame_ = 0;   // ...and in time
    bool player_jumped_ = false;
    bool player_moved_ = false;
    bool failed_ = false;  // the file could not be written: nothing more is kept
};

// The user's cache folder for the program: $XDG_CACHE_HOME/vexa-radio, else
// ~/.cache/vexa-radio; empty when neither is known.
std::string TimeShiftFolder();

}  // namespace platform::media
