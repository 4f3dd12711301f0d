#include "platform/media/pulse_output.h"

#include <algorithm>
#include <cstdint>

#include "platform/debug_trace.h"
#include "platform/media/output_format.h"

namespace platform::media {
namespace {

constexpr pa_sample_spec kSpec{PA_SAMPLE_FLOAT32NE, kOutputRate, kOutputChannels};
constexpr std::size_t kFrameBytes = sizeof(float) * kOutputChannels;
// A second queued on the server, refilled a quarter at a time: four wake-ups a second.
constexpr pa_usec_t kQueueUsec = 1000 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kRefillUsec = 250 * PA_USEC_PER_MSEC;
// So little that playback starts at once, enough that a late refill pauses the stream rather
// than letting the server play past what it was given.
constexpr pa_usec_t kPrebufferUsec = 20 * PA_USEC_PER_MSEC;
// How soon to ask again when the channel waits for sound.
constexpr pa_usec_t kRetryUsec = 20 * PA_USEC_PER_MSEC;
// A server that accepts the connection and then says nothing must not hold the program.
constexpr pa_usec_t kAnswerUsec = 2 * PA_USEC_PER_SEC;

}  // namespace

PulseOutput::~PulseOutput() {
    if (!loop_) return;
    pa_threaded_mainloop_stop(loop_);
    if (stream_) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    pa_threaded_mainloop_free(loop_);
}

// The connection is made in the background: by the time the listener first presses Play it is
// usually there, and a server that never answers has long been given up.
void PulseOutput::BeginConnecting() {
    if (loop_) return;
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return;
    answer_deadline_ = pa_rtclock_now() + kAnswerUsec;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Vexa Radio");
    if (!context_) return;
    pa_context_set_state_callback(context_, &PulseOutput::OnContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop_) < 0) {
        failed_.store(true);
    }
}

bool PulseOutput::Start(RenderCallback render) {
    render_ = std::move(render);
    BeginConnecting();
    if (!loop_ || !context_) return false;
    Hold();
    const bool started = Connected() && OpenStream();
    Release();
    if (!started) DebugTrace("audio output: no sound server stream");
    return started;
}

bool PulseOutput::Connected() {
    return WaitUntil(
        [](const PulseOutput& self) {
            return pa_context_get_state(self.context_) == PA_CONTEXT_READY;
        },
        answer_deadline_);
}

bool PulseOutput::OpenStream() {
    stream_ = pa_stream_new(context_, "Vexa Radio", &kSpec, nullptr);
    if (!stream_) return false;
    pa_stream_set_state_callback(stream_, &PulseOutput::OnStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseOutput::OnWritable, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kQueueUsec, &kSpec));
    attributes.prebuf = static_cast<std::uint32_t>(pa_usec_to_bytes(kPrebufferUsec, &kSpec));
    attributes.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRefillUsec, &kSpec));
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    pa_cvolume volume;
    pa_cvolume_set(&volume, kOutputChannels, pa_sw_volume_from_linear(gain_));
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, PA_STREAM_AUTO_TIMING_UPDATE,
                                   &volume, nullptr) < 0)
        return false;
    retry_ = pa_context_rttime_new(context_, PA_USEC_INVALID, &PulseOutput::OnRetry, this);
    return WaitUntil(
        [](const PulseOutput& self) {
            return pa_stream_get_state(self.stream_) == PA_STREAM_READY;
        },
        pa_rtclock_now() + kAnswerUsec);
}

// Held. Waits until `ready` holds, the connection fails, or the deadline passes.
bool PulseOutput::WaitUntil(bool (*ready)(const PulseOutput&), pa_usec_t deadline) {
    gave_up_ = false;
    pa_time_event* give_up =
        pa_context_rttime_new(context_, deadline, &PulseOutput::OnGiveUp, this);
    while (!ready(*this) && !failed_.load() && !gave_up_) pa_threaded_mainloop_wait(loop_);
    pa_threaded_mainloop_get_api(loop_)->time_free(give_up);
    return ready(*this);
}

// From the server's last report: what was written and is not yet out of the speakers, the
// sink's own delay included, less what has played since the report. libpulse's own
// interpolation is not used: it stalls and jumps around a flush.
std::uint64_t PulseOutput::QueuedFrames() {
    const pa_timing_info* timing = stream_ ? pa_stream_get_timing_info(stream_) : nullptr;
    if (!timing || timing->write_index_corrupt || timing->read_index_corrupt)
        return written_since_flush_;
    const pa_usec_t since_report = timing->playing ? pa_timeval_age(&timing->timestamp) : 0;
    const auto bytes = [](pa_usec_t usec) {
        return static_cast<std::int64_t>(pa_usec_to_bytes(usec, &kSpec));
    };
    const std::int64_t heard = timing->read_index - bytes(timing->sink_usec) + bytes(since_report);
    const std::int64_t queued = timing->write_index - std::min(heard, timing->write_index);
    return static_cast<std::uint64_t>(queued) / kFrameBytes;
}

void PulseOutput::Flush() {
    if (!stream_) return;
    if (pa_operation* flushed = pa_stream_flush(stream_, nullptr, nullptr))
        pa_operation_unref(flushed);
    written_since_flush_ = 0;
    // Until the server tells where it plays after the flush, the queue is not known; asking now
    // rather than at the next periodic update keeps positions moving.
    if (pa_operation* asked = pa_stream_update_timing_info(stream_, nullptr, nullptr))
        pa_operation_unref(asked);
    // The server asks for the emptied queue by itself; this is in case it is slow to.
    AskAgainSoon();
}

void PulseOutput::SetGain(float gain) {
    gain_ = gain;
    ApplyGain();
}

void PulseOutput::ApplyGain() {
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    pa_cvolume volume;
    pa_cvolume_set(&volume, kOutputChannels, pa_sw_volume_from_linear(gain_));
    if (pa_operation* set = pa_context_set_sink_input_volume(context_, pa_stream_get_index(stream_),
                                                             &volume, nullptr, nullptr))
        pa_operation_unref(set);
}

// On the loop's thread. Writes all the server asks for, straight into its own memory, which it
// lends a block at a time.
void PulseOutput::Refill() {
    for (;;) {
        std::size_t bytes = pa_stream_writable_size(stream_);
        if (bytes == static_cast<std::size_t>(-1) || bytes < kFrameBytes) return;
        void* data = nullptr;
        if (pa_stream_begin_write(stream_, &data, &bytes) < 0 || !data) return;
        const int frames = static_cast<int>(bytes / kFrameBytes);
        const int filled = render_(static_cast<float*>(data), frames);
        if (filled > 0) {
            pa_stream_write(stream_, data, static_cast<std::size_t>(filled) * kFrameBytes, nullptr,
                            0, PA_SEEK_RELATIVE);
        } else {
            pa_stream_cancel_write(stream_);
        }
        written_since_flush_ += static_cast<std::uint64_t>(filled);
        if (filled < frames) {
            AskAgainSoon();
            return;
        }
    }
}

void PulseOutput::AskAgainSoon() {
    if (retry_) pa_context_rttime_restart(context_, retry_, pa_rtclock_now() + kRetryUsec);
}

void PulseOutput::OnContextState(pa_context* context, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        DebugTrace("audio output: sound server connection ended: %s",
                   pa_strerror(pa_context_errno(context)));
        output->failed_.store(true);
    }
    pa_threaded_mainloop_signal(output->loop_, 0);
}

void PulseOutput::OnStreamState(pa_stream* stream, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        DebugTrace("audio output: sound server stream ended");
        output->failed_.store(true);
    } else if (state == PA_STREAM_READY && DebugTraceOn()) {
        DebugTrace(
            "audio output: \"%s\" through the sound server, %u Hz, %u channels, f32, %u "
            "frames queued at most",
            pa_stream_get_device_name(stream), kSpec.rate, kSpec.channels,
            static_cast<unsigned>(pa_stream_get_buffer_attr(stream)->tlength / kFrameBytes));
    }
    pa_threaded_mainloop_signal(output->loop_, 0);
}

void PulseOutput::OnWritable(pa_stream*, std::size_t, void* self) {
    static_cast<PulseOutput*>(self)->Refill();
}

void PulseOutput::OnRetry(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    static_cast<PulseOutput*>(self)->Refill();
}

void PulseOutput::OnGiveUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    output->gave_up_ = true;
    pa_threaded_mainloop_signal(output->loop_, 0);
}

}  // namespace platform::media
