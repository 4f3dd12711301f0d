#include "platform/media/media_source.h"

#include <chrono>

#include "platform/debug_trace.h"
#include "platform/media/decoder.h"
#include "platform/media/icy_title.h"
#include "platform/media/output_format.h"
#include "platform/media/reconnect_backoff.h"
#include "platform/media/source_opening.h"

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

long long Milliseconds(Clock::duration duration) {
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

}  // namespace

std::unique_ptr<MediaSource> MediaSource::Open(const std::string& source, bool station,
                                               std::shared_ptr<std::atomic<bool>> stop) {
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
    return std::unique_ptr<MediaSource>(new MediaSource(
        std::move(opened->decoder), opened->address, station, opened->length_ms, std::move(stop)));
}

MediaSource::MediaSource(std::unique_ptr<Decoder> decoder, std::string address, bool station,
                         int length_ms, std::shared_ptr<std::atomic<bool>> stopping)
    : decoder_(std::move(decoder)),
      address_(std::move(address)),
      station_(station),
      length_ms_(length_ms),
      frames_(kRingFrames),
      stopping_(std::move(stopping)) {
    worker_ = std::thread([this] { Run(); });
}

MediaSource::~MediaSource() {
    {
        std::lock_guard lock(wake_mutex_);
        stopping_->store(true);
    }
    wake_.notify_all();
    worker_.join();
}

std::string MediaSource::Title() const {
    std::lock_guard lock(title_mutex_);
    return title_;
}

// A file is decoded once to its end. A station never ends: when its stream breaks off it is
// opened again until it answers, paced so that a failing server is not flooded. Attempts are
// counted as the back-off counts failures: ten seconds of play start a new run of them.
void MediaSource::Run() {
    ReconnectBackoff backoff;
    int attempt = 0;
    auto opened_at = Clock::now();
    DecodeUntilEnd();
    while (station_ && !stopping_->load()) {
        const auto now = Clock::now();
        backoff.Failed(now, now - opened_at);
        attempt = now - opened_at >= ReconnectBackoff::kRecovered ? 1 : attempt + 1;
        decoder_.reset();  // its connection closes while we wait
        if (!Sleep(backoff.Wait())) break;
        DebugTrace("%s: reconnect attempt %d, after a wait of %lld ms", address_.c_str(), attempt,
                   Milliseconds(backoff.Wait()));
        opened_at = Clock::now();
        decoder_ = ReopenStream(address_, stopping_.get());
        DecodeUntilEnd();
    }
    if (!station_ && decoder_) {
        decoder_->Flush([this](const float* frames, int count) { WriteFrames(frames, count); });
    }
    decoding_ended_.store(!station_, std::memory_order_release);
}

void MediaSource::DecodeUntilEnd() {
    auto last_poll = Clock::now();
    const FrameSink sink = [this](const float* frames, int count) { WriteFrames(frames, count); };
    while (!stopping_->load() && decoder_ && decoder_->Step(sink)) {
        if (!station_ || Clock::now() - last_poll < kTitlePollInterval) continue;
        last_poll = Clock::now();
        PollTitle();
    }
}

// False when the source is being stopped meanwhile. The destructor wakes it at once.
bool MediaSource::Sleep(std::chrono::steady_clock::duration wait) {
    std::unique_lock lock(wake_mutex_);
    return !wake_.wait_for(lock, wait, [this] { return stopping_->load(); });
}

// Once the ring is full, sleeps for as long as the output takes to play half of it. While
// playback is paused it finds the ring still full and sleeps again.
void MediaSource::WriteFrames(const float* frames, int count) {
    auto remaining = static_cast<std::size_t>(count);
    while (remaining > 0) {
        const std::size_t written = frames_.Write(frames, remaining);
        frames += written * kOutputChannels;
        remaining -= written;
        if (remaining == 0) break;
        const std::size_t wanted = kRefillFrames - std::min(kRefillFrames, frames_.Writable());
        const auto play_time =
            std::chrono::duration<double>(static_cast<double>(wanted) / kOutputRate);
        if (!Sleep(std::chrono::duration_cast<Clock::duration>(play_time))) return;
    }
}

void MediaSource::PollTitle() {
    const std::string metadata = decoder_->IcyMetadata();
    if (metadata.empty()) return;
    std::string title = IcyStreamTitle(metadata);
    std::lock_guard lock(title_mutex_);
    title_ = std::move(title);
}

}  // namespace platform::media
