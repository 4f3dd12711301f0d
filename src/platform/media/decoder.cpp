#include "platform/media/decoder.h"

#include <algorithm>
#include <chrono>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/debug_trace.h"
#include "platform/media/output_format.h"

namespace platform::media {

// What FFmpeg's interrupt callback and its opening of nested addresses (HLS playlists and
// segments) look at. Touched only by the thread that drives the decoder.
struct OpenGuard {
    OpenRules rules;
    bool opening = true;
    AVFormatContext* format = nullptr;
    // Every AVIOContext the demuxer opened through io_open, its main one included.
    std::vector<AVIOContext*> opened;
    int (*default_open)(AVFormatContext*, AVIOContext**, const char*, int,
                        AVDictionary**) = nullptr;
    int (*default_close)(AVFormatContext*, AVIOContext*) = nullptr;
    // Why the interrupt callback last ended a wait, for the trace: FFmpeg only says it was told
    // to stop.
    const char* interrupted_by = nullptr;
};

namespace {

using Clock = std::chrono::steady_clock;

// Enough of an MP3 or AAC mount to find several frames in a row, even starting mid-frame; the
// default probe waits for seconds of a stream before the first sound.
constexpr int kStationProbeBytes = 8192;
// What a station's open may read in all (a playlist, the headers, the probe) before it counts
// as hostile: a body that inflates to zeros or an HLS playlist of a million entries is cut off
// there, before it costs memory.
constexpr std::int64_t kOpenBytes = 1 << 20;
// What one address the demuxer opens by itself (an HLS playlist reload, a segment) may read.
constexpr std::int64_t kNestedBytes = 4 << 20;
constexpr const char* kWebProtocols = "http,https,tcp,tls,crypto";
constexpr const char* kFileProtocols = "file";

// A dead server fails within 5 s. FFmpeg's own reconnection stays off: it retries at once, and
// against a server that answers and closes it floods; the source reconnects, with back-off.
void SetStationOptions(AVDictionary** options) {
    av_dict_set(options, "protocol_whitelist", kWebProtocols, 0);
    av_dict_set(options, "rw_timeout", "5000000", 0);
    av_dict_set(options, "icy", "1", 0);
    av_dict_set(options, "tls_verify", "1", 0);
    av_dict_set(options, "formatprobesize", std::to_string(kStationProbeBytes).c_str(), 0);
    av_dict_set(options, "user_agent", "VexaRadio/1.0", 0);
    // HLS would fetch every segment through one kept-alive reader, whose bytes add up past the
    // budget of one address after a few minutes: a reader of its own each.
    av_dict_set(options, "http_persistent", "0", 0);
}

// Null while the reader keeps within its budget, else which budget it went over.
const char* OverBudget(const OpenGuard& guard, const AVIOContext* io) {
    const bool main = guard.format && io == guard.format->pb;
    if (main) {
        const bool over = guard.opening && guard.rules.station && io->bytes_read > kOpenBytes;
        return over ? "read past the 1 MiB an open may read" : nullptr;
    }
    return io->bytes_read > kNestedBytes ? "read past the 4 MiB one address may read" : nullptr;
}

// Null while the wait may go on.
const char* InterruptReason(const OpenGuard& guard) {
    if (guard.rules.stop && guard.rules.stop->load(std::memory_order_relaxed)) return "stopped";
    if (guard.opening && Clock::now() > guard.rules.deadline) return "past the open's deadline";
    for (const AVIOContext* io : guard.opened)
        if (const char* over = OverBudget(guard, io)) return over;
    return nullptr;
}

int Interrupted(void* opaque) {
    auto* guard = static_cast<OpenGuard*>(opaque);
    if (!guard) return 0;
    const char* reason = InterruptReason(*guard);
    if (reason) guard->interrupted_by = reason;
    return reason != nullptr;
}

// FFmpeg's words for an error (an HTTP status, a refused connection, a timeout), with the
// guard's reason when it was the guard that ended the wait.
std::string Why(int error, const OpenGuard& guard) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    if (!guard.interrupted_by) return text;
    if (error == AVERROR_EXIT) return guard.interrupted_by;
    return std::string(text) + " (" + guard.interrupted_by + ")";
}

int OpenTracked(AVFormatContext* format, AVIOContext** io, const char* url, int flags,
                AVDictionary** options) {
    auto* guard = static_cast<OpenGuard*>(format->opaque);
    const int opened = guard->default_open(format, io, url, flags, options);
    if (opened >= 0 && *io) guard->opened.push_back(*io);
    return opened;
}

int CloseTracked(AVFormatContext* format, AVIOContext* io) {
    auto* guard = static_cast<OpenGuard*>(format->opaque);
    std::erase(guard->opened, io);
    return guard->default_close(format, io);
}

}  // namespace

Decoder::Decoder() : guard_(std::make_unique<OpenGuard>()) {}

std::unique_ptr<Decoder> Decoder::Open(const std::string& address, const OpenRules& rules,
                                       bool* not_audio) {
    std::unique_ptr<Decoder> decoder(new Decoder);
    const int opened = decoder->OpenInput(address, rules);
    const bool decodable = opened >= 0 && decoder->OpenCodec(address);
    if (not_audio) *not_audio = opened == AVERROR_INVALIDDATA || (opened >= 0 && !decodable);
    if (!decodable) return nullptr;
    decoder->guard_->opening = false;
    return decoder;
}

Decoder::~Decoder() {
    codec_.reset();
    av_packet_free(&packet_);
    avformat_close_input(&format_);
}

// 0 or FFmpeg's error code. A file is named with its protocol, so that a path that looks like
// an address is still only a path.
int Decoder::OpenInput(const std::string& address, const OpenRules& rules) {
    format_ = avformat_alloc_context();
    if (!format_) return AVERROR(ENOMEM);
    guard_->rules = rules;
    guard_->format = format_;
    guard_->default_open = format_->io_open;
    guard_->default_close = format_->io_close2;
    format_->opaque = guard_.get();
    format_->io_open = OpenTracked;
    format_->io_close2 = CloseTracked;
    format_->interrupt_callback = {Interrupted, guard_.get()};
    AVDictionary* options = nullptr;
    if (rules.station) {
        SetStationOptions(&options);
    } else {
        av_dict_set(&options, "protocol_whitelist", kFileProtocols, 0);
    }
    const std::string url = rules.station ? address : "file:" + address;
    const int opened = avformat_open_input(&format_, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {  // format_ is freed on failure
        guard_->format = nullptr;
        guard_->opened.clear();
        DebugTrace("cannot open %s: %s", address.c_str(), Why(opened, *guard_).c_str());
        return opened;
    }
    if (rules.station) format_->probesize = kStationProbeBytes;
    const int found = avformat_find_stream_info(format_, nullptr);
    if (found < 0) {
        DebugTrace("%s: no stream found in it: %s", address.c_str(), Why(found, *guard_).c_str());
        return AVERROR_INVALIDDATA;
    }
    return 0;
}

bool Decoder::OpenCodec(const std::string& address) {
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) {
        const int missing = stream_ < 0 ? stream_ : AVERROR_DECODER_NOT_FOUND;
        DebugTrace("%s is not audio: %s", address.c_str(), Why(missing, *guard_).c_str());
        return false;
    }
    packet_ = av_packet_alloc();
    if (!packet_) return false;
    codec_ = PacketDecoder::Open(AudioParameters(), AudioTimeBase(), address);
    if (!codec_) return false;
    address_ = address;
    return true;
}

const AVCodecParameters* Decoder::AudioParameters() const {
    return format_->streams[stream_]->codecpar;
}

AVRational Decoder::AudioTimeBase() const { return format_->streams[stream_]->time_base; }

// A station's stream that ends is traced whatever the cause (the source reconnects); a file's
// only when it ends early.
Decoder::Read Decoder::ReadPacket(AVPacket* packet) {
    const int read = av_read_frame(format_, packet);
    if (read == AVERROR(EAGAIN)) return Read::kNothing;
    if (read < 0) {
        if (guard_->rules.station || read != AVERROR_EOF)
            DebugTrace("%s: the stream ended: %s", address_.c_str(), Why(read, *guard_).c_str());
        return Read::kEnd;
    }
    if (packet->stream_index == stream_) return Read::kPacket;
    av_packet_unref(packet);
    return Read::kNothing;
}

bool Decoder::Step(const FrameSink& sink) {
    const Read read = ReadPacket(packet_);
    if (read != Read::kPacket) return read == Read::kNothing;
    codec_->Decode(packet_, sink);
    av_packet_unref(packet_);
    return true;
}

void Decoder::Flush(const FrameSink& sink) { codec_->Flush(sink); }

std::unique_ptr<PacketDecoder> PacketDecoder::Open(const AVCodecParameters* parameters,
                                                   AVRational time_base,
                                                   const std::string& address) {
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        DebugTrace("%s: no decoder for its audio", address.c_str());
        return nullptr;
    }
    std::unique_ptr<PacketDecoder> decoder(new PacketDecoder);
    decoder->codec_ = avcodec_alloc_context3(codec);
    decoder->frame_ = av_frame_alloc();
    if (!decoder->codec_ || !decoder->frame_) return nullptr;
    int made = avcodec_parameters_to_context(decoder->codec_, parameters);
    decoder->codec_->pkt_timebase = time_base;
    if (made >= 0) made = avcodec_open2(decoder->codec_, codec, nullptr);
    if (made < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(made, text, sizeof text);
        DebugTrace("%s: its %s audio cannot be decoded: %s", address.c_str(), codec->name, text);
        return nullptr;
    }
    DebugTrace("opened %s: %s, %d Hz, %d channels", address.c_str(), codec->name,
               parameters->sample_rate, parameters->ch_layout.nb_channels);
    return decoder;
}

PacketDecoder::~PacketDecoder() {
    swr_free(&resampler_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
}

void PacketDecoder::Decode(const AVPacket* packet, const FrameSink& sink) {
    if (avcodec_send_packet(codec_, packet) >= 0) Receive(sink);
}

void PacketDecoder::Flush(const FrameSink& sink) {
    avcodec_send_packet(codec_, nullptr);
    Receive(sink);
    if (!resampler_) return;
    const int pending = swr_get_out_samples(resampler_, 0);
    if (pending <= 0) return;
    converted_.resize(static_cast<std::size_t>(pending) * kOutputChannels);
    auto* out = reinterpret_cast<uint8_t*>(converted_.data());
    const int count = swr_convert(resampler_, &out, pending, nullptr, 0);
    if (count > 0) sink(converted_.data(), count);
}

void PacketDecoder::Receive(const FrameSink& sink) {
    while (avcodec_receive_frame(codec_, frame_) >= 0) {
        Convert(frame_, sink);
        av_frame_unref(frame_);
    }
}

bool PacketDecoder::Convert(const AVFrame* frame, const FrameSink& sink) {
    if (!ConfigureResampler(frame)) return false;
    const int capacity = swr_get_out_samples(resampler_, frame->nb_samples);
    if (capacity <= 0) return true;
    converted_.resize(static_cast<std::size_t>(capacity) * kOutputChannels);
    auto* out = reinterpret_cast<uint8_t*>(converted_.data());
    const int count =
        swr_convert(resampler_, &out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                    frame->nb_samples);
    if (count > 0) sink(converted_.data(), count);
    return count >= 0;
}

// Streams may change their format midway (a new song at another rate): follow the frames.
bool PacketDecoder::ConfigureResampler(const AVFrame* frame) {
    const int channels = frame->ch_layout.nb_channels;
    if (resampler_ && frame->sample_rate == resampler_rate_ && frame->format == resampler_format_ &&
        channels == resampler_channels_)
        return true;
    swr_free(&resampler_);
    AVChannelLayout in_layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&in_layout, channels);
    } else {
        av_channel_layout_copy(&in_layout, &frame->ch_layout);
    }
    AVChannelLayout out_layout{};
    av_channel_layout_default(&out_layout, kOutputChannels);
    const int made = swr_alloc_set_opts2(&resampler_, &out_layout, AV_SAMPLE_FMT_FLT, kOutputRate,
                                         &in_layout, static_cast<AVSampleFormat>(frame->format),
                                         frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in_layout);
    av_channel_layout_uninit(&out_layout);
    if (made < 0 || swr_init(resampler_) < 0) {
        swr_free(&resampler_);
        return false;
    }
    resampler_rate_ = frame->sample_rate;
    resampler_format_ = frame->format;
    resampler_channels_ = channels;
    return true;
}

std::string Decoder::IcyMetadata() const {
    uint8_t* value = nullptr;
    if (av_opt_get(format_, "icy_metadata_packet", AV_OPT_SEARCH_CHILDREN, &value) < 0 || !value)
        return {};
    std::string metadata(reinterpret_cast<const char*>(value));
    av_free(value);
    return metadata;
}

int ScanLengthMs(const std::string& path, std::int64_t size) {
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kFileProtocols, 0);
    const std::string url = "file:" + path;
    const int opened = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return 0;
    int64_t samples = 0;
    int rate = 0;
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
                           ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
                           : -1;
    if (stream >= 0) rate = format->streams[stream]->codecpar->sample_rate;
    AVPacket* packet = av_packet_alloc();
    // A file that grows while it is scanned is measured as it was when it was opened.
    while (rate > 0 && packet && avio_tell(format->pb) <= size &&
           av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) {
            samples += av_rescale_q(packet->duration, format->streams[stream]->time_base,
                                    AVRational{1, rate});
            size_t side_size = 0;
            const uint8_t* skip =
                av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &side_size);
            if (skip && side_size >= 8) samples -= AV_RL32(skip) + AV_RL32(skip + 4);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return rate > 0 && samples > 0 ? static_cast<int>(samples * 1000 / rate) : 0;
}

std::string FetchText(const std::string& address, std::size_t max_bytes, const OpenRules& rules,
                      std::string* content_type) {
    OpenGuard guard;
    guard.rules = rules;
    const AVIOInterruptCB interrupt{Interrupted, &guard};
    AVIOContext* io = nullptr;
    AVDictionary* options = nullptr;
    SetStationOptions(&options);
    const int opened = avio_open2(&io, address.c_str(), AVIO_FLAG_READ, &interrupt, &options);
    av_dict_free(&options);
    if (opened < 0) {
        DebugTrace("cannot fetch %s: %s", address.c_str(), Why(opened, guard).c_str());
        return {};
    }
    std::string text(max_bytes, '\0');
    const int got =
        avio_read(io, reinterpret_cast<unsigned char*>(text.data()), static_cast<int>(max_bytes));
    if (got < 0 && got != AVERROR_EOF)
        DebugTrace("reading %s: %s", address.c_str(), Why(got, guard).c_str());
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    uint8_t* type = nullptr;
    if (content_type && av_opt_get(io, "mime_type", AV_OPT_SEARCH_CHILDREN, &type) >= 0 && type) {
        *content_type = reinterpret_cast<const char*>(type);
        av_free(type);
    }
    avio_closep(&io);
    return text;
}

}  // namespace platform::media
