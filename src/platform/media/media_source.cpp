#include "platform/media/media_source.h"

#include <chrono>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/debug_trace.h"
#include "platform/media/decoder.h"
#include "platform/media/icy_title.h"
#include "platform/media/output_format.h"
#include "platform/media/reconnect_backoff.h"
#include "platform/media/source_opening.h"
#include "platform/media/time_shift_store.h"

namespace platform::media {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Two seconds of audio decoded ahead: enough to ride out network hiccups.
constexpr std::size_t kRingFrames = 2 * kOutputRate;
// The decoder works in bursts: once the ring is full it sleeps until half of it is played,
// then fills it again.
constexpr std::size_t kRefillFrames = kRingFrames / 2;
constexpr auto kTitlePollInterval = 500ms;
// The titles and places kept for the frames not heard yet: two seconds of ring and a second
// of output hold few, unless a station changes its title every packet.
constexpr std::size_t kMostMarks = 64;
// How far a station may send ahead of the clock before the receiver waits: servers send a
// burst of their buffer on connecting, but one that sends faster for good would fill the disk
// and keep a core busy.
constexpr auto kLongestLead = 30s;
// Nor may it send more bytes than a lossless stream would: one whose packets claim to last
// next to nothing could otherwise still flood.
constexpr double kMostBytesPerSecond = 200'000;

long long Milliseconds(Clock::duration duration) {
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

}  // namespace

std::unique_ptr<MediaSource> MediaSource::Open(const std::string& source, bool station,
                                               std::shared_ptr<std::atomic<bool>> stop,
                                               const TimeShiftRules& time_shift) {
    // Made before the connection: FFmpeg keeps the flag it was opened with for its whole life.
    if (!stop) stop = std::make_shared<std::atomic<bool>>(false);
    const char* kind = station ? "station" : "file";
    DebugTrace("opening %s %s", kind, source.c_str());
    const auto start = Clock::now();
    std::optional<OpenedSource> opened =
        station ? OpenStation(source, stop.get()) : OpenLocalFile(source, stop.get());
    if (!opened) {
        DebugTrace("%s %s did not open, after %lld ms", kind, source.c_str(),
                   Milliseconds(Clock::now() - start));
        return nullptr;
    }
    std::unique_ptr<TimeShiftStore> store =
        station ? TimeShiftStore::Create(time_shift.folder, time_shift.minutes) : nullptr;
    return std::unique_ptr<MediaSource>(new MediaSource(std::move(opened->decoder), opened->address,
                                                        station, opened->length_ms, std::move(stop),
                                                        std::move(store)));
}

MediaSource::MediaSource(std::unique_ptr<Decoder> decoder, std::string address, bool station,
                         int length_ms, std::shared_ptr<std::atomic<bool>> stopping,
                         std::unique_ptr<TimeShiftStore> store)
    : decoder_(std::move(decoder)),
      address_(std::move(address)),
      station_(station),
      length_ms_(length_ms),
      frames_(kRingFrames),
      stopping_(std::move(stopping)),
      store_(std::move(store)) {
    if (store_) {
        receiver_ = std::thread([this] { StayConnected(&MediaSource::ReceiveUntilEnd); });
        worker_ = std::thread([this] { PlayFromStore(); });
    } else {
        worker_ = std::thread([this] { Run(); });
    }
}

MediaSource::~MediaSource() {
    {
        std::lock_guard lock(wake_mutex_);
        stopping_->store(true);
    }
    wake_.notify_all();
    if (store_) store_->Wake();
    worker_.join();
    if (receiver_.joinable()) receiver_.join();
}

std::string MediaSource::Title() const {
    std::lock_guard lock(title_mutex_);
    return title_;
}

std::string MediaSource::TitleAt(std::uint64_t frame) const {
    std::lock_guard lock(title_mutex_);
    auto later = std::upper_bound(titles_.begin(), titles_.end(), frame,
                                  [](std::uint64_t f, const TitleFrom& t) { return f < t.frame; });
    return later == titles_.begin() ? std::string() : (later - 1)->title;
}

TimeShiftStore::Span MediaSource::Kept() const {
    return store_ ? store_->Kept() : TimeShiftStore::Span{};
}

std::uint64_t MediaSource::StoreFrameAt(std::uint64_t frame) const {
    std::lock_guard lock(title_mutex_);
    auto later = std::upper_bound(places_.begin(), places_.end(), frame,
                                  [](std::uint64_t f, const Place& p) { return f < p.frame; });
    if (later == places_.begin()) return places_.empty() ? 0 : places_.front().store_frame;
    const Place& place = *(later - 1);
    return place.store_frame + (frame - place.frame);
}

void MediaSource::SeekTo(std::uint64_t store_frame) {
    if (!store_) return;
    const TimeShiftStore::Span kept = store_->Kept();
    seek_target_.store(std::clamp(store_frame, kept.oldest, kept.live), std::memory_order_release);
    {
        std::lock_guard lock(wake_mutex_);
        seek_pending_.store(true, std::memory_order_release);
    }
    store_->MoveTo(store_frame);
    wake_.notify_all();
}

// On the worker: a new place where the packet does not follow on from the last one, within a
// packet's length (decoders give a few frames more or less than a packet announces).
void MediaSource::PlaceHere(const TimeShiftStore::Packet& packet) {
    std::lock_guard lock(title_mutex_);
    if (!places_.empty()) {
        const Place& last = places_.back();
        const std::uint64_t expected = last.store_frame + (written_ - last.frame);
        const std::uint64_t off = expected > packet.start_frame ? expected - packet.start_frame
                                                                : packet.start_frame - expected;
        if (off <= packet.frames) return;
        if (last.frame == written_) places_.pop_back();
    }
    places_.push_back({written_, packet.start_frame});
    if (places_.size() > kMostMarks) places_.pop_front();
}

// On the worker: the title of the frames written from now on.
void MediaSource::TitleFromHere(std::string title) {
    std::lock_guard lock(title_mutex_);
    if (!titles_.empty() && titles_.back().frame == written_) titles_.pop_back();
    titles_.push_back({written_, std::move(title)});
    if (titles_.size() > kMostMarks) titles_.pop_front();
}

// A file is decoded once to its end. A station never ends: when its stream breaks off it is
// opened again until it answers, paced so that a failing server is not flooded. Attempts are
// counted as the back-off counts failures: ten seconds of play start a new run of them.
void MediaSource::Run() {
    if (station_) {
        StayConnected(&MediaSource::DecodeUntilEnd);
        return;
    }
    DecodeUntilEnd();
    if (decoder_)
        decoder_->Flush([this](const float* frames, int count) { WriteFrames(frames, count); });
    decoding_ended_.store(true, std::memory_order_release);
}

void MediaSource::StayConnected(void (MediaSource::*until_end)()) {
    ReconnectBackoff backoff;
    int attempt = 0;
    auto opened_at = Clock::now();
    (this->*until_end)();
    while (!stopping_->load()) {
        const auto now = Clock::now();
        backoff.Failed(now, now - opened_at);
        attempt = now - opened_at >= ReconnectBackoff::kRecovered ? 1 : attempt + 1;
        decoder_.reset();  // its connection closes while we wait
        if (!Sleep(backoff.Wait())) break;
        DebugTrace("%s: reconnect attempt %d, after a wait of %lld ms", address_.c_str(), attempt,
                   Milliseconds(backoff.Wait()));
        opened_at = Clock::now();
        decoder_ = ReopenStream(address_, stopping_.get());
        (this->*until_end)();
    }
}

void MediaSource::DecodeUntilEnd() {
    auto last_poll = Clock::now();
    const FrameSink sink = [this](const float* frames, int count) { WriteFrames(frames, count); };
    while (!stopping_->load() && decoder_ && decoder_->Step(sink)) {
        if (!station_ || Clock::now() - last_poll < kTitlePollInterval) continue;
        last_poll = Clock::now();
        if (std::optional<std::string> title = PollTitle()) TitleFromHere(std::move(*title));
    }
}

// On the receiver: every packet of the connection goes into the store as it comes, whether or
// not the worker takes it, paced only when the station sends far ahead of the clock.
void MediaSource::ReceiveUntilEnd() {
    if (!decoder_) return;
    store_->BeginConnection(decoder_->AudioParameters(), decoder_->AudioTimeBase());
    AVPacket* packet = av_packet_alloc();
    const TimeShiftStore::Span at_start = store_->Kept();
    const auto connected = Clock::now();
    auto last_poll = connected;
    while (packet && !stopping_->load()) {
        const Decoder::Read read = decoder_->ReadPacket(packet);
        if (read == Decoder::Read::kEnd) break;
        if (read == Decoder::Read::kPacket) {
            store_->Append(*packet);
            av_packet_unref(packet);
        }
        const auto now = Clock::now();
        if (now - last_poll >= kTitlePollInterval) {
            last_poll = now;
            if (std::optional<std::string> title = PollTitle()) store_->MarkTitle(*title);
        }
        const TimeShiftStore::Span kept = store_->Kept();
        const auto sent = std::chrono::duration<double>(
            std::max(static_cast<double>(kept.live - at_start.live) / kOutputRate,
                     static_cast<double>(kept.bytes - at_start.bytes) / kMostBytesPerSecond));
        const auto ahead = std::chrono::duration_cast<Clock::duration>(sent) - (now - connected);
        if (ahead > kLongestLead && !Sleep(ahead - kLongestLead)) break;
    }
    av_packet_free(&packet);
}

// On the worker, with a time shift: the store's packets in order, decoded into the ring as it
// empties. A new connection may bring another codec.
void MediaSource::PlayFromStore() {
    TimeShiftStore::Packet stored;
    AVPacket* packet = av_packet_alloc();
    std::unique_ptr<PacketDecoder> codec;
    const TimeShiftStore::Format* format = nullptr;
    const FrameSink sink = [this](const float* frames, int count) { WriteFrames(frames, count); };
    while (packet && store_->Take(&stored, *stopping_)) {
        if (stored.moved) {  // what was decoded before the seek is not to be heard
            discard_before_.store(written_, std::memory_order_release);
            seek_pending_.store(false, std::memory_order_release);
            format = nullptr;
        }
        if (stored.format.get() != format) {
            format = stored.format.get();
            codec = PacketDecoder::Open(format->parameters, format->time_base, address_);
        }
        if (stored.title_changed) TitleFromHere(stored.title);
        PlaceHere(stored);
        if (!codec) continue;
        packet->data = stored.data.data();
        packet->size = static_cast<int>(stored.size);
        codec->Decode(packet, sink);
    }
    if (packet) packet->data = nullptr;
    av_packet_free(&packet);
}

// False when the source is being stopped, or a seek asks the worker to drop what it decodes,
// meanwhile. The destructor and a seek wake it at once.
bool MediaSource::Sleep(std::chrono::steady_clock::duration wait, bool until_seek) {
    std::unique_lock lock(wake_mutex_);
    return !wake_.wait_for(lock, wait,
                           [&] { return stopping_->load() || (until_seek && SeekPending()); });
}

// Once the ring is full, sleeps for as long as the output takes to play half of it. While
// playback is paused it finds the ring still full and sleeps again.
void MediaSource::WriteFrames(const float* frames, int count) {
    auto remaining = static_cast<std::size_t>(count);
    while (remaining > 0) {
        const std::size_t written = frames_.Write(frames, remaining);
        frames += written * kOutputChannels;
        remaining -= written;
        written_ += written;
        if (remaining == 0) break;
        const std::size_t wanted = kRefillFrames - std::min(kRefillFrames, frames_.Writable());
        const auto play_time =
            std::chrono::duration<double>(static_cast<double>(wanted) / kOutputRate);
        if (!Sleep(std::chrono::duration_cast<Clock::duration>(play_time), true)) return;
    }
}

// The title just received, when it changed.
std::optional<std::string> MediaSource::PollTitle() {
    const std::string metadata = decoder_->IcyMetadata();
    if (metadata.empty()) return std::nullopt;
    std::string title = IcyStreamTitle(metadata);
    std::lock_guard lock(title_mutex_);
    if (title == title_) return std::nullopt;
    title_ = title;
    return title;
}

}  // namespace platform::media
