// The audio engine against hostile sources: local paths that are not files, and loopback servers
// that trickle, lie, flood or point elsewhere. Every open must end, refused or bounded, without
// flooding the server, eating memory or reaching outside the web.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "media_fixtures.h"
#include "platform/media/media_engine.h"
#include "stream_server.h"

namespace {

using platform::media::MediaEngine;
using platform::media::OutputChoice;
using Clock = std::chrono::steady_clock;

// The process's peak resident size so far, in MiB.
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Whether anything on this machine listens on the TCP port (IPv4).
bool Listening(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        // "sl local_address rem_address st": state 0A is LISTEN.
        if (line.find(wanted) != std::string::npos && line.find(" 0A ") != std::string::npos)
            return true;
    }
    return false;
}

class MediaHostileTest : public ::testing::Test {
 protected:
    fixtures::MediaFolder media;
    const std::string mp3 =
        fixtures::MakeMp3(media, "tone.mp3", 44100, 2, 2.0, "-b:a 128k -write_xing 0");
    MediaEngine engine{OutputChoice::kSilent};

    // The sound once open (0 when refused or failed) and how long the open took.
    std::pair<platform::SoundHandle, double> Open(const std::string& source, int mode) {
        const auto start = Clock::now();
        const platform::SoundHandle sound = engine.CreateStream(source, mode);
        fixtures::WaitFor(
            [&] { return engine.StreamState(sound) != platform::OpenState::kOpening; }, 30);
        const bool open = engine.StreamState(sound) == platform::OpenState::kOpen;
        return {open ? sound : 0, std::chrono::duration<double>(Clock::now() - start).count()};
    }
};

TEST_F(MediaHostileTest, LocalPathsThatAreNotRegularFilesAreRefusedBeforeTheyOpen) {
    const std::string fifo = media.Path("song.mp3");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = media.Path("zero.mp3");
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    const std::string folder = media.Path("folder.mp3");
    std::filesystem::create_directory(folder);
    for (const std::string& path : {fifo, zero, folder, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        const auto [sound, seconds] = Open(path, platform::kOpenLocalFile);
        EXPECT_EQ(sound, 0u);
        EXPECT_LT(seconds, 2.0);
    }
    // A path that looks like an address is still only a path.
    EXPECT_EQ(Open("http://127.0.0.1:1/x.mp3", platform::kOpenLocalFile).first, 0u);
    EXPECT_NE(Open(mp3, platform::kOpenLocalFile).first, 0u);
}

TEST_F(MediaHostileTest, AHostileStationIsRefusedInBoundedTimeRequestsAndMemory) {
    fixtures::StreamServer server{media, mp3};
    for (const char* path :
         {"/trickle-headers", "/trickle-body", "/page", "/gzip-zeros", "/huge.m3u8"}) {
        SCOPED_TRACE(path);
        const double peak_before = PeakMiB();
        const auto [sound, seconds] = Open(server.Url(path), platform::kOpenStationAddress);
        EXPECT_EQ(sound, 0u);
        EXPECT_LT(seconds, 15.0);
        EXPECT_LE(server.Opened(path), 15);
        EXPECT_LT(PeakMiB() - peak_before, 50.0);
    }
}

TEST_F(MediaHostileTest, ARemotePlaylistCannotNameALocalFileOrAnotherProtocol) {
    fixtures::StreamServer server{media, mp3};
    const int port = 40000 + static_cast<int>(getpid() % 20000);
    const std::string local = server.Url("/file-entry.pls") + "?target=" + mp3;
    const std::string listen = server.Url("/listen-entry.m3u") + "?port=" + std::to_string(port);
    for (const std::string& address : {local, listen, std::string("file://") + mp3,
                                       "tcp://127.0.0.1:" + std::to_string(port) + "?listen=1"}) {
        SCOPED_TRACE(address);
        const auto [sound, seconds] = Open(address, platform::kOpenStationAddress);
        EXPECT_EQ(sound, 0u);
        EXPECT_LT(seconds, 2.0);
        EXPECT_FALSE(Listening(port));
    }
}

}  // namespace
