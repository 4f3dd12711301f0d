// Stations brought to one loudness by a gain that moves slowly, and the file that remembers
// each station's gain. Time is counted in frames of audio.
#include <ebur128.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/media/loudness_leveller.h"
#include "platform/media/loudness_memory.h"
#include "platform/media/output_format.h"

namespace {

namespace fs = std::filesystem;
using platform::media::kOutputChannels;
using platform::media::kOutputRate;
using platform::media::LoudnessLeveller;
using platform::media::LoudnessMemory;

constexpr std::int64_t kSecond = kOutputRate;

// The integrated loudness of interleaved frames, by the same library the leveller uses.
double Lufs(const float* frames, std::size_t count) {
    ebur128_state* state = ebur128_init(kOutputChannels, kOutputRate, EBUR128_MODE_I);
    ebur128_add_frames_float(state, frames, count);
    double lufs = 0.0;
    ebur128_loudness_global(state, &lufs);
    ebur128_destroy(&state);
    return lufs;
}

double Lufs(const std::vector<float>& frames) {
    return Lufs(frames.data(), frames.size() / kOutputChannels);
}

// A stand-in for music: noise leaning to the low notes, louder and softer every two seconds,
// scaled until the library measures it at `lufs`.
std::vector<float> Station(double lufs, int seconds) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    std::vector<float> frames(static_cast<std::size_t>(seconds * kSecond * kOutputChannels));
    float low[kOutputChannels] = {};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::size_t channel = i % kOutputChannels;
        const double time = static_cast<double>(i / kOutputChannels) / kSecond;
        const float swell = 0.6f + 0.4f * static_cast<float>(std::sin(std::numbers::pi * time));
        low[channel] = 0.97f * low[channel] + 0.03f * white(random);
        frames[i] = swell * (4.0f * low[channel] + 0.2f * white(random));
    }
    const auto scale = static_cast<float>(std::pow(10.0, (lufs - Lufs(frames)) / 20.0));
    for (float& sample : frames) sample *= scale;
    return frames;
}

std::vector<float> Silence(int seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * kSecond * kOutputChannels));
}

struct Step {
    std::int64_t played;  // frames measured, this block's included
    float gain_db;        // after the block
    bool settled;
};

struct Playback {
    std::vector<Step> steps;
    std::vector<float> heard;  // each block at the gain published before it, as the output does
};

// Feeds `frames` to the leveller in blocks of the sizes an output asks for, a few hundred to
// a few thousand frames, never lined up with a second.
void Play(LoudnessLeveller& leveller, const std::vector<float>& frames, Playback& playback) {
    static constexpr int kBlocks[] = {256, 1024, 4096, 441, 3000, 512};
    const std::int64_t total = static_cast<std::int64_t>(frames.size()) / kOutputChannels;
    const std::int64_t start = playback.steps.empty() ? 0 : playback.steps.back().played;
    std::size_t next = 0;
    for (std::int64_t done = 0; done < total;) {
        const int count = static_cast<int>(
            std::min<std::int64_t>(kBlocks[next++ % std::size(kBlocks)], total - done));
        const float* block = frames.data() + done * kOutputChannels;
        const auto factor = static_cast<float>(std::pow(10.0, leveller.GainDb() / 20.0));
        for (int i = 0; i < count * kOutputChannels; ++i)
            playback.heard.push_back(block[i] * factor);
        leveller.Measure(block, count);
        done += count;
        playback.steps.push_back({start + done, leveller.GainDb(), leveller.Settled()});
    }
}

// The rules of the gain's motion over a whole playback that started at `start_db`: no move
// before `sound_from` plus the warm-up, never faster than allowed, never past the bounds.
void ExpectSlowBoundedMotion(const Playback& playback, float start_db, std::int64_t sound_from) {
    const std::int64_t warm = sound_from + LoudnessLeveller::kWarmUpSeconds * kSecond;
    std::int64_t played = 0;
    float gain = start_db;
    for (const Step& step : playback.steps) {
        SCOPED_TRACE(testing::Message() << "after frame " << step.played);
        if (step.played <= warm) {
            ASSERT_EQ(step.gain_db, start_db);
        }
        const double allowed = static_cast<double>(step.played - played) / kSecond *
                               LoudnessLeveller::kMostDbPerSecond;
        ASSERT_LE(std::abs(step.gain_db - gain), allowed + 1e-4);
        ASSERT_LE(std::abs(step.gain_db), LoudnessLeveller::kMostGainDb);
        played = step.played;
        gain = step.gain_db;
    }
}

TEST(LoudnessLevellerTest, QuietAndLoudStationsAreLevelledSlowlyWithinTheBounds) {
    struct Case {
        double lufs;
        float final_gain_db;
        double heard_lufs;  // over the last 8 s
    };
    // A station at -45 LUFS would need +27 dB: it gets the most there is, and stays quiet.
    for (const Case& c :
         {Case{-27.0, 9.0f, -18.0}, Case{-13.0, -5.0f, -18.0}, Case{-45.0, 12.0f, -33.0}}) {
        SCOPED_TRACE(c.lufs);
        const std::vector<float> station = Station(c.lufs, 20);
        ASSERT_NEAR(Lufs(station), c.lufs, 0.05);
        LoudnessLeveller leveller;
        leveller.Start(0.0f);
        Playback playback;
        Play(leveller, station, playback);

        ExpectSlowBoundedMotion(playback, 0.0f, 0);
        EXPECT_NEAR(leveller.GainDb(), c.final_gain_db, 0.3);
        const std::size_t last_8_s = 8 * kSecond;
        const std::size_t heard = playback.heard.size() / kOutputChannels;
        EXPECT_NEAR(Lufs(playback.heard.data() + (heard - last_8_s) * kOutputChannels, last_8_s),
                    c.heard_lufs, 2.0);
        for (const Step& step : playback.steps) {
            if (step.played < LoudnessLeveller::kSettleSeconds * kSecond) {
                ASSERT_FALSE(step.settled) << step.played;
            }
        }
        EXPECT_TRUE(leveller.Settled());
    }
}

// A station that falls silent while its gain is on the way keeps that gain until it sounds
// again, and the silence does not count in its loudness.
TEST(LoudnessLevellerTest, SilenceNeitherMovesTheGainNorCountsInTheLoudness) {
    LoudnessLeveller leveller;
    leveller.Start(5.0f);
    Playback playback;
    Play(leveller, Silence(10), playback);
    for (const Step& step : playback.steps) ASSERT_EQ(step.gain_db, 5.0f) << step.played;
    EXPECT_FALSE(leveller.Settled());

    Play(leveller, Station(-27.0, 5), playback);  // the gain starts from 5 toward 9
    ExpectSlowBoundedMotion(playback, 5.0f, 10 * kSecond);
    const float before_pause = leveller.GainDb();
    ASSERT_GT(before_pause, 5.5f);
    ASSERT_LT(before_pause, 8.5f);
    Play(leveller, Silence(10), playback);
    // The last momentary window of sound and one check still move it.
    EXPECT_LT(leveller.GainDb() - before_pause, 0.6f);

    Play(leveller, Station(-27.0, 10), playback);
    EXPECT_NEAR(leveller.GainDb(), 9.0f, 0.3);
}

TEST(LoudnessLevellerTest, StartBeginsAtTheRememberedGainAtOnceAndMeasuresAfresh) {
    struct Case {
        float remembered, start;
    };
    LoudnessLeveller leveller;
    for (const Case& c : {Case{7.5f, 7.5f}, Case{-3.0f, -3.0f}, Case{40.0f, 12.0f},
                          Case{-40.0f, -12.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          Case{std::numeric_limits<float>::infinity(), 12.0f}}) {
        leveller.Start(c.remembered);
        EXPECT_EQ(leveller.GainDb(), c.start) << c.remembered;
    }

    Playback loud;
    leveller.Start(0.0f);
    Play(leveller, Station(-13.0, 20), loud);
    ASSERT_NEAR(leveller.GainDb(), -5.0f, 0.3);
    ASSERT_TRUE(leveller.Settled());
    // The next station, remembered at 2.5 dB, is quiet: what the loud one measured is gone.
    leveller.Start(2.5f);
    EXPECT_EQ(leveller.GainDb(), 2.5f);
    EXPECT_FALSE(leveller.Settled());
    Playback quiet;
    Play(leveller, Station(-27.0, 20), quiet);
    ExpectSlowBoundedMotion(quiet, 2.5f, 0);
    EXPECT_NEAR(leveller.GainDb(), 9.0f, 0.3);
}

// A corrupt stream must not hand the output a gain of NaN (no sound at all, or noise at full
// scale), nor stop the levelling of the sound that follows it.
TEST(LoudnessLevellerTest, FramesThatAreNoNumbersNeitherSpoilTheGainNorStopIt) {
    LoudnessLeveller leveller;
    leveller.Start(3.0f);
    Playback playback;
    Play(leveller, Station(-27.0, 5), playback);
    std::vector<float> poison(2048 * kOutputChannels, 0.01f);
    poison[7] = std::numeric_limits<float>::quiet_NaN();
    poison[2000] = std::numeric_limits<float>::infinity();
    poison[4001] = -std::numeric_limits<float>::infinity();
    Play(leveller, poison, playback);
    Play(leveller, Station(-27.0, 10), playback);
    for (const Step& step : playback.steps) {
        ASSERT_TRUE(std::isfinite(step.gain_db)) << step.played;
        ASSERT_LE(std::abs(step.gain_db), LoudnessLeveller::kMostGainDb);
    }
    EXPECT_NEAR(leveller.GainDb(), 9.0f, 0.3);
}

class LoudnessMemoryTest : public ::testing::Test {
 protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vexa-loudness-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = (folder_ / platform::media::kLoudnessFileName).string();
    }
    void TearDown() override {
        fs::permissions(folder_, fs::perms::owner_all);
        fs::remove_all(folder_);
    }

    void WriteFile(const std::string& bytes) const {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    std::string FileBytes() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder_;
    std::string path_;
};

// Whatever a memory holds, its text reads back as the same memory.
void ExpectReadsBackWhole(const LoudnessMemory& memory) {
    LoudnessMemory again;
    again.Read(memory.Text());
    EXPECT_EQ(again.Size(), memory.Size());
    EXPECT_EQ(again.Text(), memory.Text());
}

TEST_F(LoudnessMemoryTest, SavedGainsLoadBackWithOneDecimalOldestFirst) {
    LoudnessMemory memory;
    ASSERT_TRUE(memory.Load(path_));  // no file yet: nothing remembered
    EXPECT_EQ(memory.Size(), 0u);
    memory.Remember("http://a.example/stream", 3.14f);
    memory.Remember("http://b.example/", 40.0f);
    memory.Remember("/home/me/Music/quiet song.mp3", -0.04f);
    memory.Remember("http://c.example/", -6.25f);
    memory.Remember("http://a.example/stream", 3.16f);  // played again: now the newest

    ASSERT_TRUE(memory.Save(path_));
    EXPECT_EQ(FileBytes(),
              "http://b.example/\t12.0\n/home/me/Music/quiet song.mp3\t0.0\n"
              "http://c.example/\t-6.3\nhttp://a.example/stream\t3.2\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{platform::media::kLoudnessFileName});
    LoudnessMemory loaded;
    ASSERT_TRUE(loaded.Load(path_));
    EXPECT_EQ(loaded.Size(), 4u);
    EXPECT_EQ(loaded.GainOf("http://a.example/stream"), 3.2f);
    EXPECT_EQ(loaded.GainOf("http://b.example/"), 12.0f);
    EXPECT_EQ(loaded.GainOf("/home/me/Music/quiet song.mp3"), 0.0f);
    EXPECT_EQ(loaded.GainOf("http://c.example/"), -6.3f);
    EXPECT_EQ(loaded.GainOf("http://never.example/"), std::nullopt);
    EXPECT_EQ(loaded.Text(), FileBytes());
}

// Each line is read between two good ones, which must survive it.
TEST_F(LoudnessMemoryTest, HostileLinesAreSkippedAndTheirNeighboursKept) {
    struct Case {
        std::string line;
        std::optional<float> gain;  // of http://x/
    };
    const Case cases[] = {
        {"http://x/\t-4.5", -4.5f},
        {"http://x/\t-4.5\r", -4.5f},
        {"http://x/\t7", 7.0f},
        {"http://x/\t40", 12.0f},
        {"http://x/\t-1e3", -12.0f},
        {"http://x/ 4.5", std::nullopt},
        {"http://x/\t4.5\t1.0", std::nullopt},
        {"\t4.5", std::nullopt},
        {"http://x/\t", std::nullopt},
        {"http://x/\tnan", std::nullopt},
        {"http://x/\tinf", std::nullopt},
        {"http://x/\t-infinity", std::nullopt},
        {"http://x/\t1e999", std::nullopt},
        {"http://x/\t4.5 dB", std::nullopt},
        {"http://x/\t 4.5", std::nullopt},
        {"http://x/\t0x10", std::nullopt},
        {"http://x/\rhttp://y/\t4.5", std::nullopt},
        {std::string("http://x/\0\t4.5", 14), std::nullopt},  // another address, not this one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        LoudnessMemory memory;
        memory.Read("http://before/\t1.0\n" + c.line + "\nhttp://after/\t-1.0\n");
        EXPECT_EQ(memory.GainOf("http://x/"), c.gain);
        EXPECT_EQ(memory.GainOf("http://before/"), 1.0f);
        EXPECT_EQ(memory.GainOf("http://after/"), -1.0f);
        ExpectReadsBackWhole(memory);
    }
    LoudnessMemory memory;
    memory.Read("http://x/\t1.0\nhttp://x/\t2.0");
    EXPECT_EQ(memory.GainOf("http://x/"), 2.0f);
    EXPECT_EQ(memory.Size(), 1u);
    for (const char* address : {"", "http://x/\tb", "http://x/\r", "http://x/\nhttp://y/\t3"}) {
        memory.Remember(address, 3.0f);
        EXPECT_EQ(memory.GainOf(address), std::nullopt) << testing::PrintToString(address);
    }
    memory.Remember("http://x/", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(memory.GainOf("http://x/"), 2.0f);
    EXPECT_EQ(memory.Size(), 1u);
}

TEST_F(LoudnessMemoryTest, TheLeastRecentlyRememberedGoFirstPastAThousand) {
    const auto address = [](int n) { return "http://s" + std::to_string(n) + ".example/"; };
    std::string text;
    for (int n = 0; n <= 1000; ++n) text += address(n) + "\t1.0\n";
    text += address(1) + "\t2.0\n";  // a later line for an address makes it newer
    LoudnessMemory memory;
    memory.Read(text);
    EXPECT_EQ(memory.Size(), LoudnessMemory::kMostAddresses);
    EXPECT_EQ(memory.GainOf(address(0)), std::nullopt);
    EXPECT_EQ(memory.GainOf(address(1)), 2.0f);
    EXPECT_EQ(memory.GainOf(address(1000)), 1.0f);

    memory.Remember(address(2), 3.0f);
    memory.Remember("http://new.example/", 4.0f);
    EXPECT_EQ(memory.Size(), LoudnessMemory::kMostAddresses);
    EXPECT_EQ(memory.GainOf(address(3)), std::nullopt);
    EXPECT_EQ(memory.GainOf(address(2)), 3.0f);
    EXPECT_EQ(memory.GainOf("http://new.example/"), 4.0f);

    // Even a thousand of the longest addresses at the widest gain fit in what a load reads.
    for (int n = 0; n < 1000; ++n) {
        std::string longest = address(n);
        longest.resize(LoudnessMemory::kLongestAddress, 'x');
        memory.Remember(longest, -12.0f);
    }
    ASSERT_TRUE(memory.Save(path_));
    LoudnessMemory loaded;
    ASSERT_TRUE(loaded.Load(path_));
    EXPECT_EQ(loaded.Size(), LoudnessMemory::kMostAddresses);
    EXPECT_EQ(loaded.Text(), memory.Text());
}

TEST_F(LoudnessMemoryTest, OnlyTheWholeLinesOfTheFirstMebibyteAreReadPastLongLinesAndJunk) {
    std::string text = "http://first/\t1.0\n";
    text += "http://" + std::string(LoudnessMemory::kLongestAddress, 'x') + "\t3.0\n";
    std::string longest = "http://";
    longest.resize(LoudnessMemory::kLongestAddress, 'y');
    text += longest + "\t4.0\n";
    std::mt19937 random(5);
    for (int i = 0; i < 65536; ++i) text += static_cast<char>(random());
    text += "\nhttp://after-junk/\t2.0\n";
    // Notes without a tab up to a line that the first MiB ends in, just after its "5".
    const std::string cut = "http://cut/\t5.5\n";
    const std::size_t cut_from = LoudnessMemory::kMostBytes - cut.find('.');
    while (text.size() + 1000 < cut_from) text += std::string(999, '#') + "\n";
    text += std::string(cut_from - text.size() - 1, '#') + "\n";
    ASSERT_EQ(text.size(), cut_from);
    text += cut + "http://past/\t6.0\n";
    WriteFile(text);

    LoudnessMemory memory;
    ASSERT_TRUE(memory.Load(path_));
    EXPECT_EQ(memory.GainOf("http://first/"), 1.0f);
    EXPECT_EQ(memory.GainOf("http://" + std::string(LoudnessMemory::kLongestAddress, 'x')),
              std::nullopt);
    EXPECT_EQ(memory.GainOf(longest), 4.0f);
    EXPECT_EQ(memory.GainOf("http://after-junk/"), 2.0f);
    EXPECT_EQ(memory.GainOf("http://cut/"), std::nullopt);
    EXPECT_EQ(memory.GainOf("http://past/"), std::nullopt);
    ExpectReadsBackWhole(memory);
}

// A FIFO would hold the program up for ever; a folder is no file.
TEST_F(LoudnessMemoryTest, AFileThatIsNoRegularFileIsNotReadAndLeavesNothingRemembered) {
    LoudnessMemory memory;
    memory.Remember("http://x/", 1.0f);
    ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0);
    EXPECT_FALSE(memory.Load(path_));
    EXPECT_EQ(memory.Size(), 0u);
    EXPECT_FALSE(memory.Load(folder_.string()));
}

// As root, permission bits do not stop a write: the body then runs as an unprivileged user.
void AsUnprivilegedUser(const std::function<void()>& body) {
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    body();
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
    }
}

// Larger files than `bytes` cannot be written while the body runs, as on a full disk.
void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& body) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const rlimit limited{bytes, old.rlim_max};
    auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
}

TEST_F(LoudnessMemoryTest, ASaveThatCannotBeWrittenLeavesTheOldFileWhole) {
    const std::string old_file = "http://old.example/\t1.0\n";
    LoudnessMemory memory;
    for (int n = 0; n < 100; ++n)
        memory.Remember("http://s" + std::to_string(n) + ".example/", static_cast<float>(n) / 10);
    struct Case {
        const char* what;
        std::function<void(const std::function<void()>&)> around;
    };
    const Case cases[] = {
        {"a folder it may not write",
         [this](const std::function<void()>& save) {
             fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
             AsUnprivilegedUser(save);
             fs::permissions(folder_, fs::perms::owner_all);
         }},
        {"a disk that fills up half way",
         [](const std::function<void()>& save) { WithFileSizeLimit(100, save); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(old_file);
        bool saved = true;
        c.around([&] { saved = memory.Save(path_); });
        EXPECT_FALSE(saved);
        EXPECT_EQ(FileBytes(), old_file);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{platform::media::kLoudnessFileName});
    }
}

}  // namespace
