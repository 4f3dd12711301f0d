#include "platform/media/wav_recording.h"

#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/media/output_format.h"

namespace platform::media {
namespace {

constexpr std::size_t kRingFrames = 4 * kOutputRate;  // four seconds of slack for the disk
constexpr int kWriteChunk = 4096;
constexpr auto kIdleWait = std::chrono::milliseconds(20);

SNDFILE* File(void* file) { return static_cast<SNDFILE*>(file); }

}  // namespace

std::unique_ptr<WavRecording> WavRecording::Start(std::unique_ptr<CaptureSource> capture,
                                                  const std::string& path) {
    SF_INFO info{};
    info.samplerate = kOutputRate;
    info.channels = kOutputChannels;
    info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return nullptr;
    sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    // The header follows every write: a file cut off by a crash plays up to its last second.
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    std::unique_ptr<WavRecording> recording(new WavRecording(std::move(capture), file, path));
    // Frames that find the ring full are lost: the writer empties it far faster than capture
    // fills it, unless the disk stalls.
    if (!recording->capture_->Start([raw = recording.get()](const float* frames, int count) {
            raw->frames_.Write(frames, static_cast<std::size_t>(count));
        }))
        return nullptr;  // the destructor removes the file
    return recording;
}

WavRecording::WavRecording(std::unique_ptr<CaptureSource> capture, void* file, std::string path)
    : capture_(std::move(capture)),
      file_(file),
      path_(std::move(path)),
      frames_(kRingFrames),
      writer_([this] { WriteUntilStopped(); }) {}

WavRecording::~WavRecording() {
    if (finished_) return;
    capture_->Stop();
    capturing_.store(false);
    writer_.join();
    sf_close(File(file_));
    std::remove(path_.c_str());
}

bool WavRecording::Finish() {
    capture_->Stop();
    capturing_.store(false);
    writer_.join();
    WriteWaiting();
    finished_ = true;
    return sf_close(File(file_)) == 0;
}

void WavRecording::WriteUntilStopped() {
    while (capturing_.load()) {
        WriteWaiting();
        std::this_thread::sleep_for(kIdleWait);
    }
}

void WavRecording::WriteWaiting() {
    std::vector<float> chunk(static_cast<std::size_t>(kWriteChunk) * kOutputChannels);
    for (std::size_t got; (got = frames_.Read(chunk.data(), kWriteChunk)) > 0;)
        sf_writef_float(File(file_), chunk.data(), static_cast<sf_count_t>(got));
}

}  // namespace platform::media
