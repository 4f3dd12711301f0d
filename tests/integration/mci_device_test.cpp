#include "platform/media/mci_device.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>
#include <vector>

#include "media_fixtures.h"
#include "platform/media/media_engine.h"

namespace {

namespace fs = std::filesystem;
using platform::media::CaptureSource;
using platform::media::MciDevice;
using platform::media::MediaEngine;
using platform::media::OutputChoice;

// The left channel's samples of a saved recording, empty when it cannot be read.
std::vector<short> LeftSamples(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file || info.channels != 2) return {};
    std::vector<short> frames(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_short(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<short> left;
    for (std::size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
    return left;
}

// The frequency of a tone, from its zero crossings.
double Hertz(const std::vector<short>& samples) {
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        crossings += (samples[i] < 0) != (samples[i - 1] < 0);
    return crossings / 2.0 / (static_cast<double>(samples.size()) / 44100);
}

// A 1 kHz tone delivered in real time, as a sound card would.
class ToneCapture final : public CaptureSource {
 public:
    ~ToneCapture() override { Stop(); }
    bool Start(Deliver deliver) override {
        running_ = true;
        thread_ = std::thread([this, deliver] {
            std::vector<float> frames(441 * 2);
            for (long frame = 0; running_;
                 std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
                for (int i = 0; i < 441; ++i, ++frame) {
                    const float value =
                        0.5f *
                        static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * frame / 44100.0));
                    frames[i * 2] = frames[i * 2 + 1] = value;
                }
                deliver(frames.data(), 441);
            }
        });
        return true;
    }
    void Stop() override {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }

 private:
    std::atomic<bool> running_{false};
    std::thread thread_;
};

class MciDeviceTest : public ::testing::Test {
 protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(folder.Path(""));
    }
    void TearDown() override { fs::current_path(previous_); }
    int Send(const std::string& command) { return device.Send(command, reply); }

    fixtures::MediaFolder folder;
    fs::path previous_;
    MciDevice device{[] { return std::make_unique<ToneCapture>(); }};
    std::string reply = std::string(256, ' ');
};

TEST_F(MciDeviceTest, ARecordingIsSavedAsSixteenBitStereoWavWithWhatWasCaptured) {
    EXPECT_EQ(Send("open new type waveaudio alias recsound"), 0);
    EXPECT_EQ(Send("set recsound time format ms"), 0);
    EXPECT_EQ(Send("set recsound alignment 4 bitspersample 16 samplespersec 44100 channels 2 "
                   "bytespersec 176400"),
              0);
    EXPECT_EQ(Send("record recsound"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(Send("save recsound Record.wav"), 0);
    EXPECT_EQ(Send("close recsound"), 0);

    SF_INFO info{};
    SNDFILE* file = sf_open("Record.wav", SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    // A RIFF WAVE file below 4 GiB (libsndfile writes the extensible format header).
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAVEX);
    char magic[4] = {};
    std::ifstream("Record.wav", std::ios::binary).read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "RIFF");
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_GT(info.frames, 44100 * 4 / 10);
    EXPECT_LT(info.frames, 44100 * 2);
    sf_close(file);
    EXPECT_NEAR(Hertz(LeftSamples("Record.wav")), 1000, 50);
    // Nothing of the recording is left behind but the saved file.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(".")) files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"Record.wav"});
}

// A crash or a power cut while recording leaves a file whose header counts what was written.
TEST_F(MciDeviceTest, TheHiddenTakeIsAReadableWavWhileItIsRecorded) {
    EXPECT_EQ(Send("open new type waveaudio alias recsound"), 0);
    EXPECT_EQ(Send("record recsound"), 0);
    const std::string take = ".recording-" + std::to_string(getpid()) + ".wav";

    // What the header says the data chunk holds, as any player reads it: an RF64 file keeps
    // the size in its ds64 chunk, a plain one in the data chunk.
    const auto data_bytes = [&take] {
        std::ifstream in(take, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const bool rf64 = bytes.starts_with("RF64");
        const std::size_t field = rf64 ? bytes.find("ds64") + 16 : bytes.find("data") + 4;
        if (field < 16 || field + 4 > bytes.size()) return std::uint64_t{0};
        std::uint64_t size = 0;
        for (int i = rf64 ? 7 : 3; i >= 0; --i)
            size =
                size << 8 | static_cast<unsigned char>(bytes[field + static_cast<std::size_t>(i)]);
        return size;
    };
    // Half a second or more, and no placeholder: a real count of what is on the disk.
    const auto counted = [&] {
        const std::uint64_t bytes = data_bytes();
        return bytes >= 44100u * 4 / 2 && bytes < 44100u * 4 * 60;
    };
    for (int tries = 0; tries < 100 && !counted(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(counted()) << data_bytes();
    EXPECT_EQ(Send("close recsound"), 0);
}

TEST_F(MciDeviceTest, TheDeviceAnswersWithErrorCodes) {
    EXPECT_EQ(Send("record recsound"), MciDevice::kInvalidDeviceName);
    EXPECT_EQ(Send("open new type waveaudio alias recsound"), 0);
    EXPECT_EQ(Send("open new type waveaudio alias recsound"), MciDevice::kDuplicateAlias);
    EXPECT_EQ(Send("record other"), MciDevice::kInvalidDeviceName);
    EXPECT_EQ(Send("save recsound Record.wav"), MciDevice::kFileNotSaved);
    EXPECT_EQ(Send("dance recsound"), MciDevice::kUnrecognizedCommand);
    EXPECT_EQ(Send("record recsound"), 0);
    EXPECT_EQ(Send("close recsound"), 0);  // an unsaved recording is dropped
    EXPECT_EQ(Send("save recsound Record.wav"), MciDevice::kInvalidDeviceName);
    EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(MciDeviceTest, ASaveReplacesAnOlderFileOfTheSameName) {
    std::ofstream("Record.wav") << "old";
    Send("open new type waveaudio alias recsound");
    Send("record recsound");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Send("save recsound Record.wav"), 0);
    EXPECT_GT(fs::file_size("Record.wav"), 44u);
}

// The player's own recorder: what the channel plays, before the volume, so the slider does not
// change the recording; and silence while nothing plays, so a recording lasts as long as it ran.
TEST_F(MciDeviceTest, TheEnginesCaptureRecordsWhatPlaysAtItsOwnLevelAndSilenceOtherwise) {
    MediaEngine engine{OutputChoice::kSilent};
    MciDevice recorder{[&engine] { return engine.PlaybackCapture(); }};
    const auto record = [&](const std::string& name) {
        EXPECT_EQ(recorder.Send("open new type waveaudio alias recsound", reply), 0);
        EXPECT_EQ(recorder.Send("record recsound", reply), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        EXPECT_EQ(recorder.Send("save recsound " + name, reply), 0);
        EXPECT_EQ(recorder.Send("close recsound", reply), 0);
        return LeftSamples(name);
    };
    const std::string tone = fixtures::MakeFloatWav(folder, "tone.wav", 44100 * 20, [](int i) {
        return 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * i / 44100.0));
    });
    const platform::ChannelHandle channel =
        engine.PlaySound(engine.CreateStream(tone, platform::kOpenLocalFile), false);
    engine.SetVolume(channel, 0.3f);
    // What plays is recorded from the moment Record is pressed, the silence before a sound
    // begins included: the recording starts once the tone is heard.
    ASSERT_TRUE(fixtures::WaitFor([&] { return engine.PositionMs(channel) > 100; }, 10));

    const std::vector<short> playing = record("playing.wav");
    ASSERT_GT(playing.size(), 44100u * 3 / 10);
    const short peak = *std::max_element(playing.begin(), playing.end());
    EXPECT_NEAR(peak, 0.5 * 32767, 0.03 * 32767);  // full level, not 0.3 of it
    EXPECT_NEAR(Hertz(playing), 1000, 50);

    engine.Stop(channel);
    const std::vector<short> stopped = record("stopped.wav");
    EXPECT_GT(stopped.size(), 44100u * 3 / 10);
    EXPECT_TRUE(std::all_of(stopped.begin(), stopped.end(), [](short s) { return s == 0; }));
}

}  // namespace
