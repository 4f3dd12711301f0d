#include "platform/media/media_engine.h"

#include <algorithm>
#include <cmath>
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
// 50 ms: what goes ahead of a channel that waits for sound.
constexpr std::uint64_t kWaitingLeadFrames = kOutputRate / 20;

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
      output_(output, [this](float* out, int frames) { return Render(out, frames); }) {
    SetUpFfmpegLog();
    avformat_network_init();
}

MediaEngine::MediaEngine(std::unique_ptr<OutputDevice> device)
    : output_(std::move(device), [this](float* out, int frames) { return Render(out, frames); }) {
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
    std::thread([channel = channel_, opening, address, time_shift = time_shift_] {
        std::shared_ptr<MediaSource> source =
            MediaSource::Open(address, true, opening->stop, time_shift);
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
        slot.station = source;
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

// The sound that played before is released: its thread ends and its connection closes, and
// what the output still had of it is dropped. A station still opening takes the channel now,
// with nothing to play until its open completes.
ChannelHandle MediaEngine::PlaySound(SoundHandle sound, bool paused) {
    SoundSlot* slot = FindSlot(sound);
    if (!slot) return 0;
    RememberLevel();
    const SoundHandle previous = channel_->sound;
    std::shared_ptr<MediaSource> replaced;
    const ChannelHandle handle = ++next_play_ == 0 ? ++next_play_ : next_play_;
    {
        AudioOutput::Held held(output_);
        DropQueued(HeardFrame());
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
        ResetPlayback(paused);
        channel_->handle.store(handle);
        StartLevelling(slot->station);
    }
    if (previous != sound) ReleaseSound(previous);
    return handle;
}

// Held, with the channel locked.
void MediaEngine::ResetPlayback(bool paused) {
    channel_->paused = paused;
    channel_->drained = false;
    channel_->consumed_frames = 0;
    channel_->taken_back.clear();
    channel_->taken_back_read = 0;
}

bool MediaEngine::IsCurrent(ChannelHandle channel) const {
    return channel != 0 && channel == channel_->handle.load();
}

// The gain is the output's, so that a move of the slider is heard at once.
void MediaEngine::SetVolume(ChannelHandle channel, float volume) {
    if (!IsCurrent(channel)) return;
    AudioOutput::Held held(output_);
    levelling_.volume = std::clamp(volume, 0.0f, kMaxGain);
    ApplyGain();
}

void MediaEngine::SetLevelling(bool on, const std::string& memory_path) {
    levelling_.on = on;
    levelling_.memory_path = memory_path;
    if (on) levelling_.memory.Load(memory_path);
}

// Held. The station's remembered gain is heard from its first frame.
void MediaEngine::StartLevelling(const std::string& station) {
    const bool levelled = levelling_.on && !station.empty();
    levelling_.station = levelled ? station : std::string();
    const float gain = levelled ? levelling_.memory.GainOf(station).value_or(0.0f) : 0.0f;
    if (levelled) levelling_.leveller.Start(gain);
    levelling_.applied_db = levelled ? levelling_.leveller.GainDb() : 0.0f;
    ApplyGain();
}

// On the output's thread: the channel's frames as they come, before any gain. The output's
// gain follows the leveller's in steps too small to hear.
void MediaEngine::Level(const float* frames, int count) {
    if (levelling_.station.empty() || count <= 0) return;
    levelling_.leveller.Measure(frames, count);
    const float gain = levelling_.leveller.GainDb();
    if (std::abs(gain - levelling_.applied_db) < 0.05f) return;
    levelling_.applied_db = gain;
    ApplyGain();
}

// Held, or on the output's thread.
void MediaEngine::ApplyGain() {
    output_.SetGain(levelling_.volume * std::pow(10.0f, levelling_.applied_db / 20.0f));
}

void MediaEngine::RememberLevel() {
    std::string station;
    float gain = 0;
    {
        AudioOutput::Held held(output_);
        if (levelling_.station.empty() || !levelling_.leveller.Settled()) return;
        station = levelling_.station;
        gain = levelling_.leveller.GainDb();
    }
    levelling_.memory.Remember(station, gain);
    if (!levelling_.memory.Save(levelling_.memory_path))
        DebugTrace("cannot save %s", levelling_.memory_path.c_str());
}

// A pause takes back from the output what it had not played yet, so that it stops at once
// and resumes where it stopped; resuming drops the silence queued meanwhile.
void MediaEngine::SetPaused(ChannelHandle channel, bool paused) {
    if (!IsCurrent(channel)) return;
    AudioOutput::Held held(output_);
    if (paused == channel_->paused) return;
    if (paused) {
        TakeBackQueued();
    } else {
        DropQueued(HeardFrame());
    }
    channel_->paused = paused;
}

std::shared_ptr<MediaSource> MediaEngine::DetachChannel() {
    RememberLevel();
    AudioOutput::Held held(output_);
    StartLevelling({});
    DropQueued(HeardFrame());
    std::lock_guard lock(channel_->mutex);
    channel_->handle.store(0);
    channel_->sound = 0;
    channel_->opening.reset();
    ResetPlayback(false);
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
    AudioOutput::Held held(output_);
    std::lock_guard lock(channel_->mutex);
    if (!channel_->source) return 0;
    const int length = channel_->source->LengthMs();
    const std::uint64_t heard = HeardFrame();
    if (Finished(heard)) return length;
    const std::uint64_t unheard = history_.ChannelFramesFrom(heard);
    const int played = FramesToMs(channel_->consumed_frames - unheard);
    return length > 0 ? std::min(played, length) : played;
}

// The 1024 frames heard last, however far ahead the output's queue reaches.
void MediaEngine::Spectrum(ChannelHandle channel, float* values) {
    bool playing = false;
    {
        AudioOutput::Held held(output_);
        const std::uint64_t heard = HeardFrame();
        playing = IsCurrent(channel) && !channel_->paused && !Finished(heard);
        if (playing) history_.LeftBefore(heard, moment_.data(), static_cast<int>(moment_.size()));
    }
    if (!playing) {
        std::fill(values, values + kSpectrumSize, 0.0f);
        return;
    }
    analyzer_.Analyze(moment_.data(), values);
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

// The title of what is heard now: a station's title comes in ahead of its sound, by the ring,
// the output's queue and however long the station was paused.
std::string MediaEngine::StreamTitle(SoundHandle sound) {
    const MediaSource* source = Find(sound);
    if (!source) return {};
    if (sound != channel_->sound) return source->Title();
    AudioOutput::Held held(output_);
    std::lock_guard lock(channel_->mutex);
    if (channel_->source.get() != source) return source->Title();
    return source->TitleAt(HeardSourceFrame());
}

std::uint64_t MediaEngine::HeardSourceFrame() {
    const std::uint64_t unheard = history_.ChannelFramesFrom(HeardFrame());
    return channel_->consumed_frames - std::min(unheard, channel_->consumed_frames);
}

TimeShiftPlace MediaEngine::TimeShiftOf(ChannelHandle channel) {
    if (!IsCurrent(channel)) return {};
    AudioOutput::Held held(output_);
    std::lock_guard lock(channel_->mutex);
    MediaSource* source = channel_->source.get();
    if (!source || !source->HasTimeShift()) return {};
    const TimeShiftStore::Span kept = source->Kept();
    // Until the output passed over what was decoded before a seek, the seek's target is heard.
    const bool seeking =
        source->SeekPending() || source->Frames().ReadCount() < source->DiscardBefore();
    const std::uint64_t place =
        seeking ? source->SeekTarget() : source->StoreFrameAt(HeardSourceFrame());
    const std::uint64_t heard = std::clamp(place, kept.oldest, kept.live);
    return {FramesToMs(heard - kept.oldest), FramesToMs(kept.live - kept.oldest)};
}

// What the output queued and what a pause took back are dropped; the source then passes over
// what its ring holds.
void MediaEngine::SeekTimeShift(ChannelHandle channel, int ms) {
    if (!IsCurrent(channel)) return;
    AudioOutput::Held held(output_);
    std::lock_guard lock(channel_->mutex);
    MediaSource* source = channel_->source.get();
    if (!source || !source->HasTimeShift()) return;
    DropQueued(HeardFrame());
    const std::size_t taken_back = channel_->taken_back.size() / kOutputChannels;
    channel_->consumed_frames += taken_back - channel_->taken_back_read;
    channel_->taken_back.clear();
    channel_->taken_back_read = 0;
    const std::uint64_t frames = static_cast<std::uint64_t>(std::max(ms, 0)) * kOutputRate / 1000;
    source->SeekTo(source->Kept().oldest + frames);
}

// On the output's thread, held. The frame heard now is taken before the block is handed over:
// the output's queue does not hold it yet.
int MediaEngine::Render(float* out, int frames) {
    const std::uint64_t heard = HeardFrame();
    const ChannelRead read = ReadChannel(out, frames);
    const int filled = read.waiting ? std::max(read.frames, SilenceAhead(heard, frames)) : frames;
    std::memset(out + static_cast<std::size_t>(read.frames) * kOutputChannels, 0,
                static_cast<std::size_t>(filled - read.frames) * kOutputChannels * sizeof(float));
    history_.Append(out, filled, read.frames);
    Level(out, read.frames);
    TapUpTo(heard);
    return filled;
}

// While the channel waits for sound (a station opening or starving, a file's first frames
// being decoded) only a little silence goes ahead of it, so that it is heard as soon as it
// comes; otherwise silence is queued as long as sound would be, and wakes the output as rarely.
int MediaEngine::SilenceAhead(std::uint64_t heard, int frames) const {
    const std::uint64_t queued = history_.Rendered() - heard;
    if (queued >= kWaitingLeadFrames) return 0;
    return static_cast<int>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(frames), kWaitingLeadFrames - queued));
}

// A file that has nothing more to give is drained; it is finished once its last frame is heard.
MediaEngine::ChannelRead MediaEngine::ReadChannel(float* out, int frames) {
    std::lock_guard lock(channel_->mutex);
    Channel& channel = *channel_;
    if (channel.handle.load() == 0 || channel.paused || channel.drained) return {};
    if (!channel.source) return {0, channel.opening != nullptr};
    int got = ReadTakenBack(out, frames);
    if (channel.source->SeekPending()) return {got, true};
    SkipDiscarded(*channel.source);
    FrameRing& ring = channel.source->Frames();
    got += static_cast<int>(ring.Read(out + static_cast<std::size_t>(got) * kOutputChannels,
                                      static_cast<std::size_t>(frames - got)));
    channel.consumed_frames += static_cast<std::uint64_t>(got);
    if (got == frames) return {got, false};
    if (channel.source->DecodingEnded() && ring.Readable() == 0) {
        channel.drained = true;
        channel.end_frame = history_.Rendered() + static_cast<std::uint64_t>(got);
        return {got, false};
    }
    return {got, true};
}

// Frames decoded before a seek are passed over as if heard, so that the channel's count keeps
// to the ring's.
void MediaEngine::SkipDiscarded(MediaSource& source) {
    FrameRing& ring = source.Frames();
    const std::uint64_t discard = source.DiscardBefore();
    if (ring.ReadCount() >= discard) return;
    channel_->consumed_frames += ring.Skip(static_cast<std::size_t>(discard - ring.ReadCount()));
}

int MediaEngine::ReadTakenBack(float* out, int frames) {
    std::vector<float>& taken = channel_->taken_back;
    const std::size_t left = taken.size() / kOutputChannels - channel_->taken_back_read;
    const std::size_t count = std::min(left, static_cast<std::size_t>(frames));
    const auto first =
        taken.begin() + static_cast<long>(channel_->taken_back_read * kOutputChannels);
    std::copy(first, first + static_cast<long>(count * kOutputChannels), out);
    channel_->taken_back_read += count;
    if (channel_->taken_back_read * kOutputChannels == taken.size()) {
        taken.clear();
        channel_->taken_back_read = 0;
    }
    return static_cast<int>(count);
}

// The output's estimate, kept from going back: the recording and the spectrum move forward only.
std::uint64_t MediaEngine::HeardFrame() {
    const std::uint64_t rendered = history_.Rendered();
    const std::uint64_t queued = std::min(output_.QueuedFrames(), rendered);
    heard_ = std::min(std::max(rendered - queued, heard_), rendered);
    return heard_;
}

bool MediaEngine::Finished(std::uint64_t heard) const {
    return channel_->drained && heard >= channel_->end_frame;
}

// What the output still had is never heard; what is handed next takes its place.
void MediaEngine::DropQueued(std::uint64_t heard) {
    output_.Flush();
    history_.Truncate(heard);
}

// The channel's frames not heard yet go back in front of what the channel has still to give.
void MediaEngine::TakeBackQueued() {
    const std::uint64_t heard = HeardFrame();
    std::vector<float> taken = history_.TakeChannelFramesFrom(heard);
    if (!taken.empty()) {
        const std::vector<float>& earlier = channel_->taken_back;
        const auto unread = static_cast<long>(channel_->taken_back_read * kOutputChannels);
        taken.insert(taken.end(), earlier.begin() + unread, earlier.end());
        channel_->taken_back = std::move(taken);
        channel_->taken_back_read = 0;
        channel_->consumed_frames -= history_.ChannelFramesFrom(heard);
        channel_->drained = false;
    }
    DropQueued(heard);
}

void MediaEngine::TapUpTo(std::uint64_t heard) {
    if (tap_ && heard > tapped_) history_.Visit(tapped_, heard, tap_);
    tapped_ = std::max(tapped_, heard);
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

// The recording begins with the frame heard now, and ends with everything heard until it stops.
void MediaEngine::SetTap(CaptureSource::Deliver deliver) {
    AudioOutput::Held held(output_);
    const std::uint64_t heard = HeardFrame();
    TapUpTo(heard);
    tap_ = std::move(deliver);
    tapped_ = heard;
}

}  // namespace platform::media
