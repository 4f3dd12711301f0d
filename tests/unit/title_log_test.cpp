#include "app/title_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "audio/playback_controller.h"
#include "common/ids.h"
#include "fakes/program_fixture.h"

namespace {

using namespace common;
using audio::Playback;

constexpr const char* kBide = "http://relay1.bide-et-musique.com:9100/";
constexpr int kBideItem = 1;

// A running program playing the station "Bide et musique", whose title the test sends.
class TitleLogTest : public fakes::ProgramTest {
 protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartRunningAt(0, 0);
        audio.lengths = {{kBide, 0}};
        system.local_time.tm_year = 126;
        system.local_time.tm_mon = 11;
        system.local_time.tm_mday = 13;
        system.local_time.tm_hour = 21;
        system.local_time.tm_min = 5;
        gui.SetControlState(ControlId::StationCombo, kBideItem);
        Click(ControlId::PlayButton);
    }
    void TearDown() override {
        app::KeepTitles(true);
        ProgramTest::TearDown();
    }

    void Click(ControlId control) {
        gui.queue.push_back({EventKind::ControlEvent, WindowId::MainWindow, control});
        ASSERT_EQ(PassResult(), std::nullopt);
    }
    // The station's title heard from now on, looked at a quarter of a second later.
    void Hear(const std::string& title) {
        audio.stream_title = title;
        system.steady_ms += 250;
        ASSERT_EQ(PassResult(), std::nullopt);
    }
    static std::vector<std::string> Lines() {
        std::ifstream file(app::kTitlesFile);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }
};

// A title is written once, when it is new for the station; an empty one changes nothing.
TEST_F(TitleLogTest, EachNewTitleHeardIsOneLine) {
    for (const char* title : {"A", "A", "", "B", "", "B", "Les Charlots - Merci\tpatron\n"})
        Hear(title);

    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "2026-12-13 21:05:00\tBide et musique\tA",
                           "2026-12-13 21:05:00\tBide et musique\tB",
                           "2026-12-13 21:05:00\tBide et musique\tLes Charlots - Merci patron ",
                       }));
}

// "A", "", "A" is one song: the empty title between does not count as a change. Nor does a
// restart: the last title written for the station is read back from the file.
TEST_F(TitleLogTest, TheLastTitleWrittenCountsAcrossAnEmptyOneAndARestart) {
    {
        std::ofstream earlier(app::kTitlesFile);
        earlier << "2026-12-12 08:00:00\tBide et musique\tA\n"
                << "no tabs at all\n"
                << "2026-12-12 08:01:00\tRadio Paradise\tB\n";
    }
    for (const char* title : {"A", "", "A", "B"}) Hear(title);

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back(), "2026-12-13 21:05:00\tBide et musique\tB");
}

// Nothing is written while paused, in file mode, or when the listener said no.
TEST_F(TitleLogTest, NothingIsWrittenWhenNothingIsHeardOrTheListenerSaidNo) {
    Click(ControlId::PauseButton);
    Hear("A");
    Click(ControlId::PauseButton);
    Hear("A");
    EXPECT_EQ(Lines().size(), 1u);

    app::KeepTitles(false);
    Hear("B");
    EXPECT_EQ(Lines().size(), 1u);
}

}  // namespace
