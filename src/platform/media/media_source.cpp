#include "platform/media/media_source.h"

#include <chrono>

#include "platform/media/decoder.h"
#include "platform/media/icy_title.h"
#include "platform/media/output_format.h"
#include "platform/media/reconnect_backoff.h"
#include "platform/media/source_opening.h"

namespace platform::media {
namespace {

using namespace std::chrono_literals;

// Two seconds of audio decoded ahead: enough to ride out network hiccups.
constexpr std::size_t kRingFrames = 2 * kOutputRate;
// How long a stop may wait for the decoding thread; also its pause while the ring is full,
// which with two seconds ahead can be long without starving the output.
constexpr auto kStopCheck = 50ms;
constexpr auto kTitlePollInterval = 500ms;

}  // namespace

std::unique_ptr<MediaSource> MediaSource::Open(const std::string& source, bool station,
                                               std::shared_ptr<std::atomic<bool>> stop) {
    // Made before the connection: FFmpeg keeps the flag it was opened with for its whole life.
    if (!stop) stop = std::make_shared<std::atomic<bool>>(false);
    std::optional<OpenedSource> opened =
        station ? OpenStation(source, stop.get()) : OpenLocalFile(source, stop.get());
    if (!opened) return nullptr;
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
    stopping_->store(true);
    worker_.join();
}

std::string MediaSource::Title() const {
    std::lock_guard lock(title_mutex_);
    return title_;
}

// A file is decoded once to its end. A station never ends: when its stream breaks off it is
// opened again until it answers, paced so that a failing server is not flooded.
void MediaSource::Run() {
    ReconnectBackoff backoff;
    auto opened_at = std::chrono::steady_clock::now();
    DecodeUntilEnd();
    while (station_ && !stopping_->load()) {
        const auto now = std::chrono::steady_clock::now();
        backoff.Failed(now, now - opened_at);
        decoder_.reset();  // its connection closes while we wait
        if (!Sleep(backoff.Wait())) break;
        opened_at = std::chrono::steady_clock::now();
        decoder_ = ReopenStream(address_, stopping_.get());
        DecodeUntilEnd();
    }
    if (!station_ && decoder_) {
        decoder_->Flush([this](const float* frames, int count) { WriteFrames(frames, count); });
    }
    decoding_ended_.store(!station_, std::memory_order_release);
}

void MediaSource::DecodeUntilEnd() {
    auto last_poll = std::chrono::steady_clock::now();
    const FrameSink sink = [this](const float* frames, int count) { WriteFrames(frames, count); };
    while (!stopping_->load() && decoder_ && decoder_->Step(sink)) {
        if (!station_ || std::chrono::steady_clock::now() - last_poll < kTitlePollInterval)
            continue;
        last_poll = std::chrono::steady_clock::now();
        PollTitle();
    }
}

// False when the source is being stopped meanwhile.
bool MediaSource::Sleep(std::chrono::steady_clock::duration wait) {
    for (auto waited = 0ms; waited < wait && !stopping_->load(); waited += kStopCheck)
        std::this_thread::sleep_for(kStopCheck);
    return !stopping_->load();
}

// Waits while the ring is full (the output is behind, or paused).
void MediaSource::WriteFrames(const float* frames, int count) {
    auto remaining = static_cast<std::size_t>(count);
    while (remaining > 0 && !stopping_->load()) {
        const std::size_t written = frames_.Write(frames, remaining);
        frames += written * kOutputChannels;
        remaining -= written;
        if (remaining > 0) std::this_thread::sleep_for(kStopCheck);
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
