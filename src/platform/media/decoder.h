#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

struct AVFormatContext;
struct AVCodecContext;
struct AVCodecParameters;
struct AVPacket;
struct AVFrame;
struct SwrContext;

namespace platform::media {

struct OpenGuard;

// Receives decoded audio: `count` interleaved stereo float frames at the output rate.
using FrameSink = std::function<void(const float* frames, int count)>;

// What bounds one open. A station's open reaches only the web (http, https) and ends by the
// deadline, having read a bounded number of bytes; a file's reaches only the file. A stop ends
// any network wait at once, during the open and after it.
struct OpenRules {
    const std::atomic<bool>* stop = nullptr;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    bool station = false;
};

// Decodes the packets of one audio stream and resamples them to the output format. Used by one
// thread at a time.
class PacketDecoder {
 public:
    // Null when the stream's codec cannot be opened; `address` names it in the trace.
    static std::unique_ptr<PacketDecoder> Open(const AVCodecParameters* parameters,
                                               AVRational time_base, const std::string& address);
    ~PacketDecoder();
    PacketDecoder(const PacketDecoder&) = delete;
    PacketDecoder& operator=(const PacketDecoder&) = delete;

    // Hands what the packet decodes to the sink; a damaged packet gives nothing.
    void Decode(const AVPacket* packet, const FrameSink& sink);
    // Hands over what the codec and the resampler still hold, at the end of a file.
    void Flush(const FrameSink& sink);

 private:
    PacketDecoder() = default;
    void Receive(const FrameSink& sink);
    bool Convert(const AVFrame* frame, const FrameSink& sink);
    bool ConfigureResampler(const AVFrame* frame);

    AVCodecContext* codec_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVFrame* frame_ = nullptr;
    int resampler_rate_ = 0;
    int resampler_format_ = -1;
    int resampler_channels_ = 0;
    std::vector<float> converted_;
};

// FFmpeg demuxing, decoding and resampling of the best audio stream of one file or address.
// Used by one thread at a time. Network waits end as soon as *stop becomes true.
class Decoder {
 public:
    // Null when the source cannot be opened or holds no decodable audio; then *not_audio says
    // whether it answered with something that is not audio (and was not merely unreachable).
    // A file's address is a path.
    static std::unique_ptr<Decoder> Open(const std::string& address, const OpenRules& rules,
                                         bool* not_audio = nullptr);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Reads one packet and hands what it decodes to the sink. False at the end or on an error.
    bool Step(const FrameSink& sink);
    // Hands over what the decoder and the resampler still hold, at the end of a file.
    void Flush(const FrameSink& sink);
    // Reads the next packet into `packet`, for a decoder of the caller's: kPacket when it is
    // the audio stream's (the caller unrefs it), kNothing when there is none of those yet,
    // kEnd at the end or on an error.
    enum class Read { kPacket, kNothing, kEnd };
    Read ReadPacket(AVPacket* packet);
    // What a PacketDecoder of the caller's needs to decode those packets.
    const AVCodecParameters* AudioParameters() const;
    AVRational AudioTimeBase() const;
    // The raw ICY metadata block last received from a station, empty when none.
    std::string IcyMetadata() const;

 private:
    Decoder();
    int OpenInput(const std::string& address, const OpenRules& rules);
    bool OpenCodec(const std::string& address);

    AVFormatContext* format_ = nullptr;
    std::unique_ptr<PacketDecoder> codec_;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    std::string address_;               // what is decoded, for the trace
    std::unique_ptr<OpenGuard> guard_;  // what FFmpeg's interrupt callback looks at
};

// The exact decoded length of a local file in ms: the sum of its packets' durations less the
// encoder delay and padding they announce, reading no more than the file's `size` in bytes. 0
// when it cannot be read.
int ScanLengthMs(const std::string& path, std::int64_t size);

// Up to max_bytes of the document at a web address, with the type the server gave it, within
// the rules of a station's open.
std::string FetchText(const std::string& address, std::size_t max_bytes, const OpenRules& rules,
                      std::string* content_type);

}  // namespace platform::media
