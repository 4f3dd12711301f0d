#include "platform/media/media_engine.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <future>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "platform/debug_trace.h"
#include "platform/media/media_source.h"
#include "platform/media/output_format.h"
#include "platform/media/source_opening.h"

namespace platform::media {
namespace {

constexpr std::uint32_t kIndexBits = 12;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr float kMaxGain = 2.55f;
constexpr auto kOpenPollInterval = std::chrono::milliseconds(10);

SoundHandle MakeHandle(std::size_t index, std::uint32_t generation) {
    return generation << kIndexBits | static_cast<std::uint32_t>(index + 1);
}

int FramesToMs(std::uint64_t frames) {
    return static_cast<int>(frames * 1000 / static_cast<std::uint64_t>(kOutputRate));
}

// FFmpeg's warnings and errors, one trace line each. Some causes are told only there (a host
// name that did not resolve is an "Input/output error" to the caller).
void TraceFfmpegLine(void* context, int level, const char* format, va_list args) {
    if (level > av_log_get_level()) return;
    char line[1024];
    int print_prefix = 1;
    av_log_format_line2(context, level, format, args, line, sizeof line, &print_prefix);
    DebugTrace("ffmpeg: %s", line);
}

// Silent, unless the developer's trace is on: a station's damaged frames would otherwise fill
// the listener's terminal.
void SetUpFfmpegLog() {
    if (!DebugTraceOn()) {
        av_log_set_level(AV_LOG_FATAL);
        return;
    }
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(TraceFfmpegLine);
}

}  // namespace

MediaEngine::MediaEngine(OutputChoice output, std::function<void()> while_opening)
    : while_opening_(std::move(while_opening)),
      output_(output, [this](float* out, int frames) { Render(out, frames); }) {
    SetUpFfmpegLog();
    avformat_network_init();
}

// Opens still running end at once; their threads finish on their own.
MediaEngine::~MediaEngine() {
    for (SoundSlot& slot : sounds_)
        if (slot.opening) slot.opening->stop->store(true);
}

void MediaEngine::CreateSystem() {}

void MediaEngine::Init(int) {}

// The open runs on a thread of its own while the caller keeps its windows alive.
std::shared_ptr<MediaSource> MediaEngine::OpenSource(const std::string& source, bool station) {
    if (!while_opening_) return MediaSource::Open(source, station);
    auto opening = std::async(std::launch::async,
                              [source, station] { return MediaSource::Open(source, station); });
    while (opening.wait_for(kOpenPollInterval) != std::future_status::ready) while_opening_();
    return opening.get();
}

// A station opens on a thread of its own, which hands the source straight to the channel if the
// channel still waits for it. The thread holds no reference to the engine.
std::shared_ptr<MediaEngine::Opening> MediaEngine::StartOpening(const std::string& address) {
    auto opening = std::make_shared<Opening>();
    std::thread([channel = channel_, opening, address] {
        std::shared_ptr<MediaSource> source = MediaSource::Open(address, true, opening->stop);
        std::lock_guard lock(channel->mutex);
        opening->source = std::move(source);
        opening->done = true;
        if (channel->opening != opening) return;
        channel->source = opening->source;
        channel->opening.reset();
    }).detach();
    return opening;
}

SoundHandle MediaEngine::CreateStream(const std::string& source, int mode) {
    SoundSlot slot;
    if (mode == kOpenLocalFile) {
        slot.source = OpenSource(source, false);
        if (!slot.source) return 0;
    } else {
        if (!IsWebAddress(source)) {
            DebugTrace("refused station %s: not http or https", source.c_str());
            return 0;
        }
        slot.opening = StartOpening(source);
    }
    output_.Start();
    return Store(std::move(slot));
}

SoundHandle MediaEngine::Store(SoundSlot slot) {
    auto free_slot = std::find_if(sounds_.begin(), sounds_.end(),
                                  [](const SoundSlot& s) { return !s.source && !s.opening; });
    if (free_slot == sounds_.end()) {
        if (sounds_.size() >= kIndexMask) {
            if (slot.opening) slot.opening->stop->store(true);
            return 0;
        }
        free_slot = sounds_.insert(sounds_.end(), SoundSlot{});
    }
    std::uint32_t generation = (free_slot->generation + 1) & (~0u >> kIndexBits);
    if (generation == 0) generation = 1;
    slot.generation = generation;
    *free_slot = std::move(slot);
    return MakeHandle(static_cast<std::size_t>(free_slot - sounds_.begin()), generation);
}

MediaEngine::SoundSlot* MediaEngine::SlotOf(SoundHandle sound) {
    const std::size_t index = (sound & kIndexMask);
    if (index == 0 || index > sounds_.size()) return nullptr;
    SoundSlot& slot = sounds_[index - 1];
    if (slot.generation != sound >> kIndexBits || (!slot.source && !slot.opening)) return nullptr;
    return &slot;
}

// The slot, with the source of a finished open moved into it.
MediaEngine::SoundSlot* MediaEngine::FindSlot(SoundHandle sound) {
    SoundSlot* slot = SlotOf(sound);
    if (slot && !slot->source && slot->opening) {
        std::lock_guard lock(channel_->mutex);
        if (slot->opening->done) slot->source = slot->opening->source;
    }
    return slot;
}

MediaSource* MediaEngine::Find(SoundHandle sound) {
    SoundSlot* slot = FindSlot(sound);
    return slot ? slot->source.get() : nullptr;
}

OpenState MediaEngine::StreamState(SoundHandle sound) {
    SoundSlot* slot = FindSlot(sound);
    if (!slot) return OpenState::kNone;
    if (slot->source) return OpenState::kOpen;
    std::lock_guard lock(channel_->mutex);
    return slot->opening->done ? OpenState::kFailed : OpenState::kOpening;
}

int MediaEngine::LengthMs(SoundHandle sound) {
    const MediaSource* source = Find(sound);
    return source ? source->LengthMs() : 0;
}

// The sound that played before is released: its thread ends and its connection closes. A
// station still opening takes the channel now, with nothing to play until its open completes.
ChannelHandle MediaEngine::PlaySound(SoundHandle sound, bool paused) {
    SoundSlot* slot = FindSlot(sound);
    if (!slot) return 0;
    const SoundHandle previous = channel_->sound;
    std::shared_ptr<MediaSource> replaced;
    const ChannelHandle handle = ++next_play_ == 0 ? ++next_play_ : next_play_;
    {
        std::lock_guard lock(channel_->mutex);
        replaced = std::move(channel_->source);
        std::shared_ptr<Opening> waiting = slot->source ? nullptr : slot->opening;
        channel_->source = slot->source;
        if (waiting && waiting->done) {  // it ended since Find looked
            channel_->source = waiting->source;
            waiting.reset();
        }
        channel_->opening = std::move(waiting);
        channel_->sound = sound;
        channel_->paused.store(paused);
        channel_->finished.store(false);
        channel_->consumed_frames.store(0);
        channel_->handle.store(handle);
    }
    if (previous != sound) ReleaseSound(previous);
    return handle;
}

bool MediaEngine::IsCurrent(ChannelHandle channel) const {
    return channel != 0 && channel == channel_->handle.load();
}

void MediaEngine::SetVolume(ChannelHandle channel, float volume) {
    if (IsCurrent(channel)) channel_->volume.store(std::clamp(volume, 0.0f, kMaxGain));
}

void MediaEngine::SetPaused(ChannelHandle channel, bool paused) {
    if (IsCurrent(channel)) channel_->paused.store(paused);
}

std::shared_ptr<MediaSource> MediaEngine::DetachChannel() {
    std::lock_guard lock(channel_->mutex);
    channel_->handle.store(0);
    channel_->sound = 0;
    channel_->opening.reset();
    return std::move(channel_->source);
}

void MediaEngine::Stop(ChannelHandle channel) {
    if (!IsCurrent(channel)) return;
    const SoundHandle sound = channel_->sound;
    DetachChannel();
    ReleaseSound(sound);
}

int MediaEngine::PositionMs(ChannelHandle channel) {
    if (!IsCurrent(channel)) return 0;
    std::lock_guard lock(channel_->mutex);
    if (!channel_->source) return 0;
    const int length = channel_->source->LengthMs();
    if (channel_->finished.load()) return length;
    const int played = FramesToMs(channel_->consumed_frames.load());
    return length > 0 ? std::min(played, length) : played;
}

void MediaEngine::Spectrum(ChannelHandle channel, float* values) {
    const bool playing =
        IsCurrent(channel) && !channel_->paused.load() && !channel_->finished.load();
    if (!playing) {
        std::fill(values, values + kSpectrumSize, 0.0f);
        return;
    }
    {
        std::lock_guard lock(history_mutex_);
        const std::size_t oldest = history_next_;
        std::copy(history_.begin() + static_cast<long>(oldest), history_.end(), ordered_.begin());
        std::copy(history_.begin(), history_.begin() + static_cast<long>(oldest),
                  ordered_.end() - static_cast<long>(oldest));
    }
    analyzer_.Analyze(ordered_.data(), values);
}

void MediaEngine::SetOutput(int) {}

// An open still running is told to end; its thread lets go of what it opened.
void MediaEngine::ReleaseSound(SoundHandle sound) {
    SoundSlot* slot = FindSlot(sound);
    if (!slot) return;
    std::shared_ptr<MediaSource> detached;
    if (channel_->sound == sound) detached = DetachChannel();
    if (slot->opening) slot->opening->stop->store(true);
    // Destroying the source joins its worker; that happens here, on the caller's thread, never
    // on the output thread.
    std::shared_ptr<MediaSource> released = std::move(slot->source);
    std::shared_ptr<MediaSource> opened;
    {
        std::lock_guard lock(channel_->mutex);
        if (slot->opening) opened = std::move(slot->opening->source);
    }
    slot->opening.reset();
}

std::string MediaEngine::StreamTitle(SoundHandle sound) {
    const MediaSource* source = Find(sound);
    return source ? source->Title() : std::string();
}

void MediaEngine::Render(float* out, int frames) {
    const std::size_t samples = static_cast<std::size_t>(frames) * kOutputChannels;
    std::unique_lock lock(channel_->mutex);
    if (!channel_->source || channel_->paused.load() || channel_->finished.load()) {
        std::memset(out, 0, samples * sizeof(float));
        lock.unlock();
        RememberLeftChannel(out, frames);
        Tap(out, frames);
        return;
    }
    const int got = ReadFrames(*channel_->source, out, frames);
    lock.unlock();
    // The silence of a starving station is heard too: the spectrum falls instead of freezing on
    // the last sound.
    RememberLeftChannel(out, frames);
    Tap(out, frames);
    const float gain = channel_->volume.load();
    for (std::size_t i = 0; i < static_cast<std::size_t>(got) * kOutputChannels; ++i)
        out[i] = std::clamp(out[i] * gain, -1.0f, 1.0f);
}

// Called with the channel locked. A file that has nothing more to give is finished.
int MediaEngine::ReadFrames(MediaSource& source, float* out, int frames) {
    const auto got = static_cast<int>(source.Frames().Read(out, static_cast<std::size_t>(frames)));
    channel_->consumed_frames.fetch_add(static_cast<std::uint64_t>(got));
    std::memset(out + static_cast<std::size_t>(got) * kOutputChannels, 0,
                static_cast<std::size_t>(frames - got) * kOutputChannels * sizeof(float));
    if (got < frames && source.DecodingEnded() && source.Frames().Readable() == 0)
        channel_->finished.store(true);
    return got;
}

class MediaEngine::Capture final : public CaptureSource {
 public:
    explicit Capture(MediaEngine& engine) : engine_(engine) {}
    ~Capture() override { Stop(); }

    bool Start(Deliver deliver) override {
        engine_.SetTap(std::move(deliver));
        engine_.output_.Start();
        return true;
    }
    void Stop() override { engine_.SetTap({}); }

 private:
    MediaEngine& engine_;
};

std::unique_ptr<CaptureSource> MediaEngine::PlaybackCapture() {
    return std::make_unique<Capture>(*this);
}

void MediaEngine::SetTap(CaptureSource::Deliver deliver) {
    std::lock_guard lock(tap_mutex_);
    tap_ = std::move(deliver);
}

void MediaEngine::Tap(const float* frames, int count) {
    std::lock_guard lock(tap_mutex_);
    if (tap_) tap_(frames, count);
}

void MediaEngine::RememberLeftChannel(const float* frames, int count) {
    std::lock_guard lock(history_mutex_);
    for (int i = 0; i < count; ++i) {
        history_[history_next_] = frames[static_cast<std::size_t>(i) * kOutputChannels];
        history_next_ = (history_next_ + 1) % history_.size();
    }
}

}  // namespace platform::media
