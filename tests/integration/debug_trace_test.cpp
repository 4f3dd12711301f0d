// The developer's trace names why an open failed, for the causes that only the opening road and
// its guard can tell apart. The switch is read once per process: the ctest entry
// integration_debug_trace runs these tests with VEXA_RADIO_DEBUG=1; without it they skip.
#include "platform/debug_trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "media_fixtures.h"
#include "platform/media/decoder.h"
#include "platform/media/media_engine.h"
#include "stream_server.h"

namespace {

using namespace std::chrono_literals;
using platform::media::Decoder;
using platform::media::MediaEngine;
using platform::media::OpenRules;
using platform::media::OutputChoice;

// Everything written to file descriptor 2 while the object lives, as the trace writes it.
class StderrCapture {
 public:
    StderrCapture() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture() {
        Restore();
        std::fclose(file_);
    }
    std::string Text() {
        Restore();
        std::rewind(file_);
        std::string text;
        for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

 private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    std::FILE* file_;
    int saved_;
};

void ExpectTraceLines(const std::string& trace) {
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("vexa-radio: ", 0), 0u) << line;
}

class DebugTraceTest : public ::testing::Test {
 protected:
    void SetUp() override {
        if (!platform::DebugTraceOn()) GTEST_SKIP() << "runs with VEXA_RADIO_DEBUG=1";
        server = std::make_unique<fixtures::StreamServer>(
            media, fixtures::MakeMp3(media, "loop.mp3", 44100, 2, 1.0, "-b:a 128k"));
    }

    // Opens as the program does, with FFmpeg's own log joining the trace.
    bool OpensStation(const std::string& address) {
        const platform::SoundHandle sound =
            engine.CreateStream(address, platform::kOpenStationAddress);
        fixtures::WaitFor(
            [&] { return engine.StreamState(sound) != platform::OpenState::kOpening; }, 15);
        return engine.StreamState(sound) == platform::OpenState::kOpen;
    }

    MediaEngine engine{OutputChoice::kSilent};
    fixtures::MediaFolder media;
    std::unique_ptr<fixtures::StreamServer> server;
};

TEST_F(DebugTraceTest, EachCauseOnTheStationsRoadIsNamed) {
    const struct {
        const char* path;
        const char* says;
    } cases[] = {
        {"/gzip-zeros", "/gzip-zeros answered, but not with audio"},
        {"/file-entry.pls?target=/etc/hostname", "entry file:///etc/hostname refused"},
        {"/huge.m3u8", "read past the 1 MiB an open may read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        StderrCapture capture;
        EXPECT_FALSE(OpensStation(server->Url(c.path)));
        const std::string trace = capture.Text();
        EXPECT_NE(trace.find(c.says), std::string::npos) << trace;
        EXPECT_NE(trace.find(server->Url(c.path) + " did not open"), std::string::npos) << trace;
        ExpectTraceLines(trace);
    }
}

// FFmpeg reports only that it was told to stop; the trace says why.
TEST_F(DebugTraceTest, AnOpenTheGuardEndedSaysWhy) {
    const std::atomic<bool> stopped{true};
    const struct {
        OpenRules rules;
        const char* says;
    } cases[] = {
        {{&stopped, std::chrono::steady_clock::time_point::max(), true}, "stopped"},
        {{nullptr, std::chrono::steady_clock::now() + 1s, true}, "past the open's deadline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        StderrCapture capture;
        EXPECT_EQ(Decoder::Open(server->Url("/trickle-headers"), c.rules), nullptr);
        const std::string trace = capture.Text();
        EXPECT_NE(trace.find("cannot open " + server->Url("/trickle-headers") + ": " + c.says),
                  std::string::npos)
            << trace;
    }
}

}  // namespace
