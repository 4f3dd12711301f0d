#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "media_fixtures.h"
#include "platform/media/media_engine.h"
#include "stream_server.h"

namespace {

using fixtures::WaitFor;
using platform::ChannelHandle;
using platform::OpenState;
using platform::SoundHandle;
using platform::media::MediaEngine;
using platform::media::OutputChoice;
using Clock = std::chrono::steady_clock;

class MediaStreamTest : public ::testing::Test {
 protected:
    fixtures::MediaFolder media;
    // A loop without encoder header frames, like a live mount.
    const std::string mp3 =
        fixtures::MakeMp3(media, "loop.mp3", 44100, 2, 2.0, "-b:a 128k -write_xing 0");
    fixtures::StreamServer server{media, mp3};
    MediaEngine engine{OutputChoice::kSilent};

    // Opens the station and waits for the open's outcome: the sound once open, 0 when it failed.
    SoundHandle Open(const std::string& url) {
        const SoundHandle sound = engine.CreateStream(url, platform::kOpenStationAddress);
        WaitFor([&] { return engine.StreamState(sound) != OpenState::kOpening; }, 15);
        return engine.StreamState(sound) == OpenState::kOpen ? sound : 0;
    }
    bool Plays(ChannelHandle channel, int ms, double seconds = 10) {
        return WaitFor([&] { return engine.PositionMs(channel) >= ms; }, seconds);
    }
};

TEST_F(MediaStreamTest, AStationPlaysAndItsTitleReadsRightInEveryEncoding) {
    const std::pair<const char*, const char*> titles[] = {
        {"/latin1", "Café Olé"}, {"/utf8", "Ünïcödé ✓"}, {"/quote", "Rock';n roll"}};
    for (const auto& [path, title] : titles) {
        SCOPED_TRACE(path);
        const SoundHandle sound = Open(server.Url(path));
        ASSERT_NE(sound, 0u);
        EXPECT_EQ(engine.LengthMs(sound), 0);
        const ChannelHandle channel = engine.PlaySound(sound, false);

        EXPECT_TRUE(Plays(channel, 300));
        EXPECT_TRUE(WaitFor([&] { return engine.StreamTitle(sound) == title; }, 10))
            << "title read: " << engine.StreamTitle(sound);
    }
}

TEST_F(MediaStreamTest, ARedirectionIsFollowed) {
    const SoundHandle sound = Open(server.Url("/moved"));
    ASSERT_NE(sound, 0u);
    EXPECT_TRUE(Plays(engine.PlaySound(sound, false), 200));
    EXPECT_EQ(server.Opened("/utf8"), 1);
}

TEST_F(MediaStreamTest, StoppingAStationWhoseServerFellSilentDoesNotWaitForTheNetwork) {
    const ChannelHandle channel = engine.PlaySound(Open(server.Url("/hang")), false);
    ASSERT_TRUE(Plays(channel, 100));
    // Everything the server sent (2.5 s of audio) is decoded by now, with 2 s of room ahead:
    // the decoder waits on the connection.
    ASSERT_TRUE(WaitFor([&] { return engine.PositionMs(channel) >= 1500; }, 10));
    const auto asked = Clock::now();

    engine.Stop(channel);

    // Well within the network timeout of 5 s: the stop interrupts the wait.
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(3));
    EXPECT_TRUE(WaitFor([&] { return server.Closed("/hang") == 1; }, 5));
}

// The bars must fall when nothing is heard, not freeze on the last sound.
TEST_F(MediaStreamTest, TheSpectrumFallsToNothingWhileAStationStarves) {
    const ChannelHandle channel = engine.PlaySound(Open(server.Url("/hang")), false);
    const auto heard = [&] {
        std::vector<float> bands(platform::kSpectrumSize);
        engine.Spectrum(channel, bands.data());
        return std::any_of(bands.begin(), bands.end(), [](float v) { return v > 0.0f; });
    };
    ASSERT_TRUE(WaitFor(heard, 10));
    // The server sent 2.5 s of sound and then nothing more.
    ASSERT_TRUE(WaitFor([&] { return engine.PositionMs(channel) >= 2000; }, 10));

    EXPECT_TRUE(WaitFor([&] { return !heard(); }, 5));
    engine.Stop(channel);
}

TEST_F(MediaStreamTest, AnHttpsStationWithAnUntrustedCertificateIsRefused) {
    fixtures::StreamServer untrusted{media, mp3, {.self_signed_tls = true, .title_file = {}}};
    EXPECT_EQ(Open(untrusted.Url("/stream")), 0u);
}

TEST_F(MediaStreamTest, PlaylistAddressesPlayTheirFirstEntry) {
    for (const char* playlist : {"/list.pls", "/list.m3u", "/tune"}) {
        SCOPED_TRACE(playlist);
        const int before = server.Opened("/latin1");
        const SoundHandle sound = Open(server.Url(playlist));
        ASSERT_NE(sound, 0u);

        EXPECT_TRUE(Plays(engine.PlaySound(sound, false), 200));
        EXPECT_EQ(server.Opened("/latin1"), before + 1);
    }
}

// Also through the time shift, which keeps the packets the playlist's segments give.
TEST_F(MediaStreamTest, AnHlsStationPlaysItsSegments) {
    for (const int minutes : {0, 60}) {
        SCOPED_TRACE(minutes);
        engine.SetTimeShift({media.Path("cache"), minutes});
        const int opened = server.Opened("/segment1.mp3");
        const SoundHandle sound = Open(server.Url("/live.m3u8"));
        ASSERT_NE(sound, 0u);
        EXPECT_TRUE(Plays(engine.PlaySound(sound, false), 2500));
        EXPECT_GT(server.Opened("/segment1.mp3"), opened);
    }
}

TEST_F(MediaStreamTest, ASecondStationOnTheChannelEndsTheFirstOnesConnection) {
    const ChannelHandle first = engine.PlaySound(Open(server.Url("/stream")), false);
    ASSERT_TRUE(Plays(first, 100));
    ASSERT_EQ(server.Closed("/stream"), 0);

    const ChannelHandle second = engine.PlaySound(Open(server.Url("/utf8")), false);

    EXPECT_TRUE(WaitFor([&] { return server.Closed("/stream") == 1; }, 5));
    EXPECT_TRUE(Plays(second, 100));
    EXPECT_EQ(engine.PositionMs(first), 0);
}

TEST_F(MediaStreamTest, AStationThatDropsAndComesBackPlaysOnByItself) {
    const ChannelHandle channel = engine.PlaySound(Open(server.Url("/drop")), false);

    // 40 KB is 2.5 s of audio; the server then refuses for 3 s before it serves again.
    ASSERT_TRUE(WaitFor([&] { return server.Opened("/drop") >= 2; }, 20));
    const int at_return = engine.PositionMs(channel);
    EXPECT_TRUE(Plays(channel, at_return + 1000));
}

TEST_F(MediaStreamTest, AServerThatNeverAnswersFailsTheOpenInAboutFiveSeconds) {
    fixtures::SilentPort silent;
    const auto started = Clock::now();

    const SoundHandle sound = Open("http://127.0.0.1:" + std::to_string(silent.port()) + "/");

    EXPECT_EQ(sound, 0u);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(12));
    EXPECT_EQ(engine.PlaySound(sound, false), 0u);
    EXPECT_EQ(engine.StreamTitle(sound), "");
}

// The caller never waits for a station: its open goes on on the engine's side.
TEST_F(MediaStreamTest, AStationOpensBehindTheCallersBack) {
    fixtures::SilentPort silent;
    const auto started = Clock::now();

    const SoundHandle sound = engine.CreateStream(
        "http://127.0.0.1:" + std::to_string(silent.port()) + "/", platform::kOpenStationAddress);

    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(engine.StreamState(sound), OpenState::kOpening);
    EXPECT_EQ(engine.LengthMs(sound), 0);
    EXPECT_TRUE(WaitFor([&] { return engine.StreamState(sound) == OpenState::kFailed; }, 12));
}

// Stop gives an open up at once, another play replaces it, and a pause holds it at its start.
TEST_F(MediaStreamTest, AStationStillOpeningIsGivenUpByStopOrAnotherPlayAndHeldByPause) {
    const std::string trickle = server.Url("/trickle-body");
    const ChannelHandle stopped =
        engine.PlaySound(engine.CreateStream(trickle, platform::kOpenStationAddress), false);
    ASSERT_TRUE(WaitFor([&] { return server.Opened("/trickle-body") == 1; }, 5));
    engine.Stop(stopped);
    EXPECT_TRUE(WaitFor([&] { return server.Closed("/trickle-body") == 1; }, 3));

    engine.PlaySound(engine.CreateStream(trickle, platform::kOpenStationAddress), false);
    ASSERT_TRUE(WaitFor([&] { return server.Opened("/trickle-body") == 2; }, 5));
    const SoundHandle next =
        engine.CreateStream(server.Url("/stream"), platform::kOpenStationAddress);
    const ChannelHandle channel = engine.PlaySound(next, false);
    EXPECT_TRUE(WaitFor([&] { return server.Closed("/trickle-body") == 2; }, 3));
    EXPECT_TRUE(Plays(channel, 300));

    const SoundHandle held =
        engine.CreateStream(server.Url("/utf8"), platform::kOpenStationAddress);
    const ChannelHandle paused = engine.PlaySound(held, false);
    engine.SetPaused(paused, true);
    ASSERT_TRUE(WaitFor([&] { return engine.StreamState(held) == OpenState::kOpen; }, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(engine.PositionMs(paused), 0);
    engine.SetPaused(paused, false);
    EXPECT_TRUE(Plays(paused, 300));
}

// A title comes with the sound it was sent with: one sent while the station is paused is the
// station's title once that moment is heard, with or without a time shift.
TEST_F(MediaStreamTest, ATitleSentDuringAPauseIsTheTitleOnceItsMomentIsHeard) {
    for (const int minutes : {60, 0}) {
        SCOPED_TRACE(minutes);
        const std::string title_file = media.Path("title");
        std::ofstream(title_file) << "Avant";
        fixtures::StreamServer titled{media, mp3, {.title_file = title_file}};
        engine.SetTimeShift({media.Path("cache"), minutes});
        const SoundHandle sound = Open(titled.Url("/stream"));
        ASSERT_NE(sound, 0u);
        const ChannelHandle channel = engine.PlaySound(sound, false);
        ASSERT_TRUE(WaitFor([&] { return engine.StreamTitle(sound) == "Avant"; }, 10));

        engine.SetPaused(channel, true);
        std::ofstream(title_file) << "Pendant la pause";
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_EQ(engine.StreamTitle(sound), "Avant");
        engine.SetPaused(channel, false);
        EXPECT_TRUE(WaitFor([&] { return engine.StreamTitle(sound) == "Pendant la pause"; }, 10));
        engine.Stop(channel);
    }
}

TEST_F(MediaStreamTest, AnAddressWhereNobodyListensFailsTheOpen) {
    int free_port = 0;
    {
        fixtures::SilentPort closed_soon;
        free_port = closed_soon.port();
    }
    EXPECT_EQ(Open("http://127.0.0.1:" + std::to_string(free_port) + "/"), 0u);
    EXPECT_EQ(Open(server.Url("/missing")), 0u);
}

}  // namespace
