/*
 * Helpers that make and measure test media: a temporary folder removed with its object, MP3
 * encoding and decoded length by running the ffmpeg command through a pipe, a hand-built float WAV
 * writer, and a polling wait. Run throws when the command cannot start or exits non-zero, so any
 * ffmpeg failure fails the calling test.
 */
#include "media_fixtures.h"

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fixtures {
namespace {

// Collects all of the command's standard output before checking its exit status.
std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
    return output;
}

template <typename T>
void Put(std::ofstream& out, T value) {
    // Writes the value's raw bytes in the host's byte order.
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

MediaFolder::MediaFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexa-media-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX in place, so pattern then names the folder it
    // created.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    folder_ = pattern;
}

MediaFolder::~MediaFolder() { std::filesystem::remove_all(folder_); }

std::string MakeMp3(const MediaFolder& folder, const std::string& name, int rate, int channels,
                    double seconds, const std::string& encoder_options) {
    const std::string path = folder.Path(name);
    // The path is single-quoted for the shell.
    Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=" +
        std::to_string(rate) + ":duration=" + std::to_string(seconds) + " -ac " +
        std::to_string(channels) + " -c:a libmp3lame " + encoder_options + " '" + path + "'");
    return path;
}

int DecodedLengthMs(const std::string& path, int rate) {
    const std::string pcm = Run("ffmpeg -nostdin -loglevel error -i '" + path +
                                "' -f s16le -ac 1 -ar " + std::to_string(rate) + " -");
    // s16le mono is two bytes a sample; 88200 bytes at 44100 Hz give 44100 samples, so 1000 ms.
    const auto samples = static_cast<std::int64_t>(pcm.size() / 2);
    return static_cast<int>(samples * 1000 / rate);
}

std::string MakeFloatWav(const MediaFolder& folder, const std::string& name, int frames,
                         const std::function<float(int)>& sample) {
    return MakeFloatWav(folder, name, frames, sample, sample);
}

std::string MakeFloatWav(const MediaFolder& folder, const std::string& name, int frames,
                         const std::function<float(int)>& left,
                         const std::function<float(int)>& right) {
    const std::string path = folder.Path(name);
    std::ofstream out(path, std::ios::binary);
    // A frame is two 32-bit floats, 8 bytes; 44100 frames give 352800 data bytes.
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(frames) * 2 * 4;
    out.write("RIFF", 4);
    // The RIFF size counts all that follows it: 4 bytes "WAVE", 24 of fmt chunk and 8 of data
    // header make 36, plus the data.
    Put<std::uint32_t>(out, 36 + data_bytes);
    out.write("WAVEfmt ", 8);
    Put<std::uint32_t>(out, 16);
    Put<std::uint16_t>(out, 3);  // IEEE float
    Put<std::uint16_t>(out, 2);
    Put<std::uint32_t>(out, 44100);
    // The byte rate is 44100 frames times 8 bytes; the block align of 8 and 32 bits a sample
    // follow.
    Put<std::uint32_t>(out, 44100 * 8);
    Put<std::uint16_t>(out, 8);
    Put<std::uint16_t>(out, 32);
    out.write("data", 4);
    Put<std::uint32_t>(out, data_bytes);
    for (int i = 0; i < frames; ++i) {
        Put(out, left(i));
        Put(out, right(i));
    }
    return path;
}

bool WaitFor(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        // The condition is tested before the deadline, so one that already holds returns true even
        // for zero seconds.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace fixtures
