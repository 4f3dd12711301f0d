#include "platform/media/time_shift_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mathematics.h>
}

#include "platform/debug_trace.h"
#include "platform/media/output_format.h"

namespace platform::media {
namespace {

// What a minute of a station may take on disk: 320 kbit/s, the most MP3 gives. A station sent
// at a higher rate keeps fewer minutes.
constexpr std::uint64_t kBytesPerMinute = 320'000 / 8 * 60;
// The titles kept along the span: a station that changes its title every second for an hour
// would otherwise hold megabytes of them. Past it the oldest go; a seek that far back shows
// the title sent after it.
constexpr std::size_t kMostTitles = 512;
// A packet whose length is not told is taken as long as an MP3 frame.
constexpr std::uint32_t kUntoldFrames = 1152;
// No packet of a radio stream lasts a second.
constexpr std::uint32_t kLongestFrames = kOutputRate;

std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// mkdir -p, private to the user.
bool MakeFolder(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// A file with no name: the system removes it with its last descriptor, whether the program
// stops the station, ends or crashes.
int OpenUnnamedFile(const std::string& folder) {
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
    std::string name = folder + "/time-shift-XXXXXX";
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) unlink(name.c_str());
    return named;
}

}  // namespace

TimeShiftStore::Format::Format(const AVCodecParameters* source, AVRational base)
    : parameters(avcodec_parameters_alloc()), time_base(base) {
    if (parameters) avcodec_parameters_copy(parameters, source);
}

TimeShiftStore::Format::~Format() { avcodec_parameters_free(&parameters); }

std::unique_ptr<TimeShiftStore> TimeShiftStore::Create(const std::string& folder, int minutes) {
    if (minutes <= 0) return nullptr;
    if (folder.empty() || !MakeFolder(folder)) {
        DebugTrace("no time shift: cannot make the folder %s: %s", folder.c_str(),
                   ErrorText(errno).c_str());
        return nullptr;
    }
    const int fd = OpenUnnamedFile(folder);
    if (fd < 0) {
        DebugTrace("no time shift: cannot make a file in %s: %s", folder.c_str(),
                   ErrorText(errno).c_str());
        return nullptr;
    }
    const auto wanted = static_cast<std::uint64_t>(minutes) * kBytesPerMinute;
    const std::uint64_t blocks =
        std::max<std::uint64_t>(4, (wanted + kBlockBytes - 1) / kBlockBytes);
    const auto span = static_cast<std::uint64_t>(minutes) * 60 * kOutputRate;
    return std::unique_ptr<TimeShiftStore>(new TimeShiftStore(fd, blocks * kBlockBytes, span));
}

TimeShiftStore::TimeShiftStore(int fd, std::uint64_t capacity_bytes, std::uint64_t span_frames)
    : fd_(fd), capacity_bytes_(capacity_bytes), span_frames_(span_frames) {
    tail_.reserve(kBlockBytes);
}

TimeShiftStore::~TimeShiftStore() { close(fd_); }

void TimeShiftStore::BeginConnection(const AVCodecParameters* parameters, AVRational time_base) {
    auto format = std::make_shared<const Format>(parameters, time_base);
    std::lock_guard lock(mutex_);
    if (!format->parameters) return;
    connections_.push_back({EndRecord(), std::move(format)});
    jump_next_ = !records_.empty() || first_record_ > 0;
}

void TimeShiftStore::Append(const AVPacket& packet) {
    if (packet.size <= 0 || static_cast<std::uint32_t>(packet.size) > kLargestPacket) return;
    const auto size = static_cast<std::uint32_t>(packet.size);
    {
        std::lock_guard lock(mutex_);
        if (connections_.empty()) return;
        const std::uint32_t frames = FramesOf(packet, *connections_.back().format);
        MakeRoom(size, frames);
        records_.push_back({size, static_cast<std::uint16_t>(frames), jump_next_});
        jump_next_ = false;
        end_frame_ += frames;
        WriteBytes(packet.data, size);
    }
    arrived_.notify_one();
}

// The packet's own duration, else the last one's: the span and the listener's position are
// counted from them.
std::uint64_t TimeShiftStore::FramesOf(const AVPacket& packet, const Format& format) const {
    const std::int64_t frames =
        packet.duration > 0 ? av_rescale_q(packet.duration, format.time_base, {1, kOutputRate}) : 0;
    if (frames > 0 && frames <= kLongestFrames) return static_cast<std::uint32_t>(frames);
    return records_.empty() ? kUntoldFrames : records_.back().frames;
}

void TimeShiftStore::MarkTitle(const std::string& title) {
    std::lock_guard lock(mutex_);
    if (!titles_.empty() && titles_.back().title == title) return;
    if (!titles_.empty() && titles_.back().record == EndRecord()) titles_.pop_back();
    titles_.push_back({EndRecord(), ++title_serial_, title});
    if (titles_.size() > kMostTitles) titles_.pop_front();
}

// Before a record of `size` bytes and `frames` goes in: the block it ends in overwrites, once
// written, the block a whole file earlier; what lay there and what falls out of the span go.
void TimeShiftStore::MakeRoom(std::uint32_t size, std::uint32_t frames) {
    const std::uint64_t end = end_offset_ + size;
    const std::uint64_t block_end = (end + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
    const std::uint64_t byte_floor = block_end > capacity_bytes_ ? block_end - capacity_bytes_ : 0;
    const std::uint64_t frame_end = end_frame_ + frames;
    while (!records_.empty() &&
           (front_offset_ < byte_floor || frame_end - front_frame_ > span_frames_))
        DropOldest();
}

void TimeShiftStore::DropOldest() {
    front_offset_ += records_.front().size;
    front_frame_ += records_.front().frames;
    records_.pop_front();
    ++first_record_;
    while (connections_.size() > 1 && connections_[1].first_record <= first_record_)
        connections_.pop_front();
    while (titles_.size() > 1 && titles_[1].record <= first_record_) titles_.pop_front();
}

void TimeShiftStore::WriteBytes(const std::uint8_t* bytes, std::uint32_t size) {
    while (size > 0) {
        const auto room = static_cast<std::uint32_t>(kBlockBytes - tail_.size());
        const std::uint32_t part = std::min(room, size);
        tail_.insert(tail_.end(), bytes, bytes + part);
        end_offset_ += part;
        bytes += part;
        size -= part;
        if (tail_.size() == kBlockBytes) FlushTail();
    }
}

// A full block goes to the file. When the file cannot take it (the disk is full) the block is
// lost, and with it the packets that reach into it: the time shift shrinks to what is newer.
void TimeShiftStore::FlushTail() {
    const std::uint64_t start = tail_start_;
    const auto at = static_cast<off_t>(start % capacity_bytes_);
    std::size_t written = 0;
    while (written < tail_.size()) {
        const ssize_t put = pwrite(fd_, tail_.data() + written, tail_.size() - written,
                                   at + static_cast<off_t>(written));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        written += static_cast<std::size_t>(put);
    }
    if (written < tail_.size()) {
        if (!failed_) DebugTrace("time shift: cannot write its file: %s", ErrorText(errno).c_str());
        failed_ = true;
        while (!records_.empty() && front_offset_ < start + kBlockBytes) DropOldest();
    }
    tail_.clear();
    tail_start_ += kBlockBytes;
}

bool TimeShiftStore::Take(Packet* packet, const std::atomic<bool>& stop) {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return stop.load() || player_next_ < EndRecord(); });
    if (stop.load()) return false;
    if (player_next_ < first_record_) {
        player_next_ = first_record_;
        player_offset_ = front_offset_;
        player_frame_ = front_frame_;
        player_jumped_ = true;
    }
    const Record& record = records_[player_next_ - first_record_];
    packet->data.assign(record.size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    packet->size = record.size;
    ReadBytes(player_offset_, packet->data.data(), record.size);
    packet->format = ConnectionOf(player_next_).format;
    packet->start_frame = player_frame_;
    packet->frames = record.frames;
    packet->jump = record.jump || player_jumped_;
    packet->moved = player_moved_;
    player_jumped_ = false;
    player_moved_ = false;
    GiveTitle(player_next_, packet);
    ++player_next_;
    player_offset_ += record.size;
    player_frame_ += record.frames;
    return true;
}

void TimeShiftStore::GiveTitle(std::uint64_t record, Packet* packet) {
    const TitleMark* mark = TitleAt(record);
    packet->title_changed = mark && mark->serial != title_given_;
    if (!packet->title_changed) return;
    packet->title = mark->title;
    title_given_ = mark->serial;
}

// Bytes still in the block being filled come from memory; older ones from the file, a block
// at a time, so that a player catching up reads the file in large pieces.
void TimeShiftStore::ReadBytes(std::uint64_t offset, std::uint8_t* out, std::uint32_t size) {
    while (size > 0) {
        const std::uint64_t block = offset / kBlockBytes;
        const std::uint64_t within = offset % kBlockBytes;
        const auto part =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(size, kBlockBytes - within));
        if (offset >= tail_start_) {
            std::memcpy(out, tail_.data() + (offset - tail_start_), part);
        } else {
            if (cached_block_ != block) {
                cached_.resize(kBlockBytes);
                const auto at = static_cast<off_t>((block * kBlockBytes) % capacity_bytes_);
                const ssize_t got = pread(fd_, cached_.data(), kBlockBytes, at);
                if (got < static_cast<ssize_t>(kBlockBytes))
                    std::fill(cached_.begin() + std::max<ssize_t>(got, 0), cached_.end(), 0);
                cached_block_ = block;
            }
            std::memcpy(out, cached_.data() + within, part);
        }
        out += part;
        offset += part;
        size -= part;
    }
}

const TimeShiftStore::Connection& TimeShiftStore::ConnectionOf(std::uint64_t record) const {
    auto later =
        std::upper_bound(connections_.begin(), connections_.end(), record,
                         [](std::uint64_t r, const Connection& c) { return r < c.first_record; });
    return later == connections_.begin() ? connections_.front() : *(later - 1);
}

const TimeShiftStore::TitleMark* TimeShiftStore::TitleAt(std::uint64_t record) const {
    auto later = std::upper_bound(titles_.begin(), titles_.end(), record,
                                  [](std::uint64_t r, const TitleMark& t) { return r < t.record; });
    return later == titles_.begin() ? nullptr : &*(later - 1);
}

void TimeShiftStore::MoveTo(std::uint64_t frame) {
    std::lock_guard lock(mutex_);
    player_jumped_ = true;
    player_moved_ = true;
    title_given_ = 0;
    if (records_.empty()) return;
    // Seeks are rare: a walk along the records costs less than keeping each one's place.
    player_next_ = first_record_;
    player_offset_ = front_offset_;
    player_frame_ = front_frame_;
    for (const Record& record : records_) {
        if (player_frame_ + record.frames > frame || player_next_ + 1 == EndRecord()) break;
        ++player_next_;
        player_offset_ += record.size;
        player_frame_ += record.frames;
    }
    arrived_.notify_all();
}

void TimeShiftStore::Wake() {
    { std::lock_guard lock(mutex_); }
    arrived_.notify_all();
}

TimeShiftStore::Span TimeShiftStore::Kept() const {
    std::lock_guard lock(mutex_);
    return {records_.empty() ? end_frame_ : front_frame_, end_frame_, end_offset_};
}

// A relative $XDG_CACHE_HOME is to be ignored, as the base directory rules say.
std::string TimeShiftFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') return std::string(cache) + "/vexa-radio";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/vexa-radio";
    return {};
}

}  // namespace platform::media
