/*
 * Tests the marquee text, the wave, the spectrum bars and the screen probe on a running program.
 * Passes are driven through PassResult. Tick queues a probe-timer event and runs one pass, and
 * ProbeReads sets the desktop colour the probe sees. Results are read from the visual::Marquee,
 * Screen and Bars state, and from the fake surface's drawn texts, placed sprites, open flag and
 * present count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/playback_controller.h"
#include "common/ids.h"
#include "fakes/program_fixture.h"
#include "platform/system.h"
#include "visual/bars.h"
#include "visual/marquee.h"
#include "visual/screen.h"
#include "visual/skin_images.h"

namespace {

using namespace common;
using visual::Marquee;
using visual::Screen;

// A running program whose main window sits at (100, 200): the probe reads desktop (150, 258).
class VisualTest : public fakes::ProgramTest {
 protected:
    // StartRunningAt places the main window at (100, 200), so the probe point used by ProbeReads
    // is offset (50, 58) from the window's corner.
    void SetUp() override {
        ProgramTest::SetUp();
        StartRunningAt(100, 200);
    }
    void Tick() {
        gui.queue.push_back({.kind = EventKind::TimerEvent,
                             .window = WindowId::MainWindow,
                             .timer = TimerId::ProbeTimer});
        ASSERT_EQ(PassResult(), std::nullopt);
    }
    void ProbeReads(Colour colour) { system.desktop[{150, 258}] = colour; }
    void Passes(int count) {
        for (int i = 0; i < count; ++i) ASSERT_EQ(PassResult(), std::nullopt);
    }
};

// MarqueeX falls by 2 each pass, reaching -190 after the 95th pass, where it stays because it
// equals minus the width. The 96th pass would give -192, strictly below -190, so X jumps to 290.
// From 290 back to -190 takes 240 passes, and with the wrap pass this makes a cycle of 241.
TEST_F(VisualTest, TheIdleTextRunsFromWhereItIsAndWrapsStrictlyBelowItsWidth) {
    Marquee.MarqueeX = 0;
    std::vector<int> positions;
    for (int pass = 0; pass < 96 + 241; ++pass) {
        ASSERT_EQ(PassResult(), std::nullopt);
        positions.push_back(Marquee.MarqueeX);
    }
    EXPECT_EQ(positions[0], -2);
    EXPECT_EQ(positions[94], -190);  // equal to minus the width: stays
    EXPECT_EQ(positions[95], 290);   // the 96th pass wraps
    EXPECT_EQ(positions[96], 288);
    EXPECT_EQ(positions[95 + 240], -190);
    EXPECT_EQ(positions[95 + 241], 290);  // a cycle of 241 passes
    EXPECT_EQ(Marquee.MarqueeWidth, 190);
}

// An empty text has width 0, so the first pass from 0 goes below 0 and wraps to 290. Then 145
// passes of 2 bring it back to 0, and the next pass wraps again. While IsPlaying is set the text
// is kept; once it is not, one pass puts back the idle text.
TEST_F(VisualTest, AnEmptyTextWrapsAtOnceAndAGivenTextIsKeptWhilePlaying) {
    audio::Playback.IsPlaying = true;
    Marquee.MarqueeText = "";
    Marquee.MarqueeX = 0;
    Passes(1);
    EXPECT_EQ(Marquee.MarqueeX, 290);
    Passes(145);
    EXPECT_EQ(Marquee.MarqueeX, 0);
    Passes(1);
    EXPECT_EQ(Marquee.MarqueeX, 290);
    EXPECT_EQ(Marquee.MarqueeText, "");

    audio::Playback.IsPlaying = false;
    Marquee.MarqueeText = "++++++++Fip++++++++";
    Passes(1);
    EXPECT_EQ(Marquee.MarqueeText, "Vexa-Radio By Tarvi");
}

// Each drawn frame adds 0.06283186 to WavePhase. The hundredth frame, index 99, sets it to exactly
// 0 instead of about 6.283, that is 100 steps of 2π/100, so the phase restarts each turn.
TEST_F(VisualTest, TheWaveAdvancesOneStepPerDrawnFrameAndTheHundredthStepStartsAgain) {
    std::vector<float> phases;
    for (int frame = 0; frame < 101; ++frame) {
        ASSERT_EQ(PassResult(), std::nullopt);
        phases.push_back(Marquee.WavePhase);
    }
    EXPECT_FLOAT_EQ(phases[0], 0.06283186f);
    EXPECT_GT(phases[98], 6.2f);
    EXPECT_EQ(phases[99], 0.0f);
    EXPECT_EQ(phases[100], 0.06283186f);
}

// Characters start 10 right of the given x and advance by measured widths. -30 + 10 gives -20 for
// 'A'; adding 12 gives -8 for 'é'; adding 9 gives 1 for the space; adding the default 7 gives 8
// for 'b'. Each y adds dy of that offset, using the phase of 1.0 reached after this frame's step.
TEST_F(VisualTest, EachCharacterRidesTheWaveWhereTheMeasuredWidthsPutIt) {
    surface.widths = {{"A", 12}, {"é", 9}};
    surface.character_width = 7;
    visual::Skin.TextColour = Rgb(10, 200, 250);
    Marquee.WavePhase = 1.0f - 0.06283186f;  // the step of this frame brings it to 1.0

    visual::DrawWaveText(-30, 5, "Aé b", 10, 200, 250);

    auto dy = [](int offset) {
        return static_cast<int>(std::nearbyint(std::sin(1.0 + offset / 50.0) * 25 + 5));
    };
    const std::vector<fakes::FakeSurface::Text> expected = {
        {-20, 5 + dy(10), "A", Rgb(10, 200, 250)},
        {-8, 5 + dy(22), "é", Rgb(10, 200, 250)},
        {1, 5 + dy(31), " ", Rgb(10, 200, 250)},
        {8, 5 + dy(38), "b", Rgb(10, 200, 250)},
    };
    EXPECT_EQ(surface.texts, expected);
    EXPECT_EQ(dy(10), 28);  // sin(1.2) * 25 + 5 = 28.3
}

// Every character after one that starts past the screen's right edge starts further right; one
// that ends more than a character's overhang left of the screen shows nothing either.
TEST_F(VisualTest, NoCharacterIsDrawnOffTheScreensEdges) {
    // Every character is 7 wide. From 265, starts at 275, 282 and 289 are drawn, and 296 onward is
    // not. From -60, characters ending at -22 or further left are skipped, and the first one drawn
    // starts at -22.
    surface.character_width = 7;
    const struct {
        int x;
        std::vector<int> drawn_at;
    } cases[] = {
        {265, {275, 282, 289}},        // at 275, 282, 289, 296, 303
        {-60, {-22, -15, -8, -1, 6}},  // ends at -43, -36, -29, -22, -15, -8, -1, 6, 13
    };
    for (const auto& c : cases) {
        surface.texts.clear();

        visual::DrawWaveText(c.x, 5, "ABCDEFGHI", 10, 200, 250);

        std::vector<int> drawn_at;
        for (const auto& text : surface.texts) drawn_at.push_back(text.x);
        EXPECT_EQ(drawn_at, c.drawn_at) << c.x;
    }
}

// A black probe closes the screen on the first tick. Then ten passes move X by 20, 2 per pass,
// while WavePhase stays put and nothing is presented.
TEST_F(VisualTest, WhileTheScreenIsClosedTheTextMovesButNeitherDrawsNorWaves) {
    ProbeReads(kBlack);
    Tick();
    ASSERT_FALSE(Screen.ScreenOpen);
    const float phase = Marquee.WavePhase;
    const int x = Marquee.MarqueeX;

    Passes(10);

    EXPECT_EQ(Marquee.MarqueeX, x - 20);
    EXPECT_EQ(Marquee.WavePhase, phase);
    EXPECT_FALSE(log.Contains("surface.Present"));
}

// A minimised or buried window shows no frame: the text moves and waves on as it would, but
// nothing is drawn for it.
TEST_F(VisualTest, WhileTheWindowCannotBeSeenTheTextMovesAndWavesButIsNotDrawn) {
    struct Seen {
        float phase;
        int x;
        bool drawn;
    };
    std::vector<Seen> runs;
    // The same ten MarqueeStep calls run from the same start with the surface seen and then
    // hidden, so only whether text is drawn may differ.
    for (bool can_be_seen : {true, false}) {
        Marquee.WavePhase = 0.0f;
        Marquee.MarqueeX = 0;
        surface.can_be_seen = can_be_seen;
        surface.texts.clear();
        for (int step = 0; step < 10; ++step) visual::MarqueeStep(false);
        runs.push_back({Marquee.WavePhase, Marquee.MarqueeX, !surface.texts.empty()});
    }
    EXPECT_TRUE(runs[0].drawn);
    EXPECT_FALSE(runs[1].drawn);
    EXPECT_EQ(runs[1].phase, runs[0].phase);
    EXPECT_EQ(runs[1].x, runs[0].x);
    EXPECT_EQ(runs[1].x, -20);
}

TEST(BarTopTest, TheRaiseGrowsWithTheBarNumberAndRoundsHalfToEven) {
    struct Case {
        int bar;
        float value;
        int top;
    };
    const Case cases[] = {
        {1, 0.0f, 50},      {1, 1.0f, 18},     {1, 0.015625f, 50},
        {1, 0.046875f, 48}, {289, 0.01f, -42}, {5, -0.5f, 130},
        {509, 0.0f, 50},    {9, 0.1f, 21},     {509, 1e30f, -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visual::BarTop(c.bar, c.value), c.top) << "bar " << c.bar << " value " << c.value;
}

// One sprite is placed for every fourth slot from 1 to 509, 128 in all. Each sits at its BarTop
// height: 18 for slot 1 at 1.0, 34 for slot 5 at 0.1, and 50 at rest. BarTable Y is back at 50
// afterwards. A hidden surface or a closed screen places nothing.
TEST_F(VisualTest, BarsAreShownFromTheSpectrumAndComeBackToRest) {
    visual::Bars.SpectrumBuffer[1] = 1.0f;
    visual::Bars.SpectrumBuffer[5] = 0.1f;

    visual::UpdateSpectrumBars();

    ASSERT_EQ(surface.displayed.size(), 128u);
    EXPECT_EQ(surface.displayed[0], (fakes::FakeSurface::Placed{1, 1, 18}));
    EXPECT_EQ(surface.displayed[1], (fakes::FakeSurface::Placed{5, 5, 34}));
    EXPECT_EQ(surface.displayed[127], (fakes::FakeSurface::Placed{509, 509, 50}));
    for (int i = 1; i <= 509; i += 4) EXPECT_EQ(visual::Bars.BarTable[i].Y, 50);

    surface.displayed.clear();
    surface.can_be_seen = false;
    visual::UpdateSpectrumBars();
    EXPECT_TRUE(surface.displayed.empty());
    surface.can_be_seen = true;
    Screen.ScreenOpen = false;
    visual::UpdateSpectrumBars();
    EXPECT_TRUE(surface.displayed.empty());
}

TEST_F(VisualTest, OpeningTheScreenShowsBlackThenMakesTheBarsFromTheSkinImage) {
    // Start-up already opened the screen, so 128 sprites exist, numbered 1, 5, …, 509, each 2×32
    // from SpectrumBarImage with BarTable X equal to its number; slots in between, such as 2, keep
    // X at 0.
    ASSERT_EQ(surface.sprites.size(), 128u);
    for (const auto& [number, sprite] : surface.sprites) {
        EXPECT_EQ((number - 1) % 4, 0);
        EXPECT_EQ(sprite.width, 2);
        EXPECT_EQ(sprite.height, 32);
        EXPECT_EQ(sprite.image, &visual::Skin.Images[ImageId::SpectrumBarImage]);
        EXPECT_EQ(visual::Bars.BarTable[number].X, number);
    }
    EXPECT_EQ(visual::Bars.BarTable[2].X, 0);
}

TEST_F(VisualTest, TheProbeClosesTheScreenOverBlackAndReopensItOverAnythingElse) {
    struct Step {
        const char* what;
        Colour probe;
        bool fails_to_open;
        int open_after;
        bool seen = true;
    };
    // The steps run in order on shared state. Any non-black colour, including kInvalidColour from
    // off the desktop, keeps the screen open or reopens it; black closes it. A hidden window keeps
    // it open, and a failed opening leaves it closed until the next tick. Sprites are rebuilt only
    // when the screen reopens.
    const Step steps[] = {
        {"very dark red is not black", Rgb(1, 0, 0), false, 1},
        {"a minimised window leaves its screen open", kBlack, false, 1, false},
        {"black closes", kBlack, false, 0},
        {"black again changes nothing", kBlack, false, 0},
        {"a failed opening leaves it closed", Rgb(90, 90, 90), true, 0},
        {"the next tick tries again", Rgb(90, 90, 90), false, 1},
        {"black closes again", kBlack, false, 0},
        {"off the desktop counts as not black", platform::kInvalidColour, false, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ProbeReads(step.probe);
        surface.open_fails = step.fails_to_open;
        surface.can_be_seen = step.seen;
        surface.sprites.clear();
        const bool was_open = Screen.ScreenOpen;

        Tick();

        EXPECT_EQ(Screen.ScreenOpen, step.open_after);
        EXPECT_EQ(surface.screen_open, step.open_after == 1);
        const bool reopened = !was_open && step.open_after == 1;
        EXPECT_EQ(surface.sprites.size(), reopened ? 128u : 0u);
    }
    // std::remove returns the new end, so the difference counts the "gui.ActivateWindow 0" calls;
    // across all the steps the main window is activated exactly once.
    EXPECT_EQ(
        log.calls.end() - std::remove(log.calls.begin(), log.calls.end(), "gui.ActivateWindow 0"),
        1);
}

TEST_F(VisualTest, EveryPassPresentsThenClearsWhileTheScreenIsOpen) {
    Passes(1);
    // While the screen is open, each pass presents the frame first and only then clears to colour
    // 0.
    EXPECT_LT(log.IndexOf("surface.Present"), log.IndexOf("surface.Clear 0"));
    EXPECT_EQ(surface.presents, 2);  // the black first frame, then this pass's
}

}  // namespace
