/*
 * Tests start-up through StartUpResult on the fakes::ProgramTest fixture, reading the fakes'
 * messages, call log and the files on disk. As these tests show, StartUpResult gives 0 when
 * start-up ends the program and std::nullopt when it reaches the event loop. The failure cases
 * check that a missing skin folder, drawing layer or main window each gives one message, and that
 * the steps that would follow leave no trace. The success cases check the order of engine, drawing
 * layer, window, font and skin, the shared state set along the way, and the settings files written
 * on a first run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/settings.h"
#include "audio/recorder.h"
#include "common/ids.h"
#include "fakes/program_fixture.h"
#include "visual/bars.h"
#include "visual/marquee.h"
#include "visual/screen.h"
#include "visual/skin_images.h"

namespace {

namespace fs = std::filesystem;
using fakes::Message;

class StartUpTest : public fakes::ProgramTest {};

// A missing Graph and a plain file named Graph give the same single message before the audio
// system, the drawing layer or any window is touched, and no config.txt is written.
TEST_F(StartUpTest, WithoutSkinFolderShowsOneMessageAndEndsWithoutTouchingAnything) {
    struct Case {
        const char* what;
        void (*prepare)();
    };
    const Case cases[] = {
        {"no Graph at all", [] {}},
        {"Graph is a plain file", [] { std::ofstream("Graph") << "not a folder"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log and messages are cleared for each case because both cases run inside one test.
        log.calls.clear();
        system.messages.clear();
        c.prepare();

        EXPECT_EQ(StartUpResult(), 0);

        EXPECT_EQ(system.messages,
                  (std::vector<Message>{{"erreur", "il manque le dossier 'Graph' !"}}));
        EXPECT_FALSE(log.Contains("audio.CreateSystem"));
        EXPECT_FALSE(log.Contains("surface.Initialise"));
        EXPECT_FALSE(log.Contains("gui.OpenWindow 0"));
        EXPECT_FALSE(fs::exists("config.txt"));
        // Removes the file made by the second case so that later tests start without it; for a
        // path that does not exist, fs::remove returns false without throwing.
        fs::remove("Graph");
    }
}

// surface.Initialise is still called; its failure message is logged after it, and then no window
// opens and no config.txt appears.
TEST_F(StartUpTest, WithoutDrawingLayerShowsItsMessageAndEndsBeforeAnyWindow) {
    MakeSkinFolder();
    surface.available = false;

    EXPECT_EQ(StartUpResult(), 0);

    EXPECT_EQ(
        system.messages,
        (std::vector<Message>{
            {"Erreur", "Impossible d'ouvrir l'écran & l'environnement nécessaire aux sprites !"}}));
    EXPECT_LT(log.IndexOf("surface.Initialise"),
              log.IndexOf("system.MessageBox Erreur: Impossible d'ouvrir l'écran & "
                          "l'environnement nécessaire aux sprites !"));
    EXPECT_FALSE(log.Contains("gui.OpenWindow 0"));
    EXPECT_FALSE(fs::exists("config.txt"));
}

// open_fails makes the fake gui refuse the main window, so start-up ends with 0 and exactly one
// message.
TEST_F(StartUpTest, AMainWindowThatCannotOpenEndsTheProgramWithAMessage) {
    MakeSkinFolder();
    gui.open_fails = true;

    EXPECT_EQ(StartUpResult(), 0);

    EXPECT_EQ(system.messages,
              (std::vector<Message>{{"Erreur", "Impossible d'ouvrir la fenêtre principale !"}}));
}

TEST_F(StartUpTest, RunsThroughToTheLoopWithSharedStateSetUpAndTheWindowOpen) {
    MakeSkinFolder();

    EXPECT_EQ(StartUpResult(), std::nullopt);

    EXPECT_TRUE(system.messages.empty());
    // The engine comes before the drawing layer, the drawing layer before the window.
    EXPECT_LT(log.IndexOf("audio.CreateSystem"), log.IndexOf("audio.Init 32"));
    EXPECT_LT(log.IndexOf("audio.Init 32"), log.IndexOf("surface.Initialise"));
    EXPECT_LT(log.IndexOf("surface.Initialise"), log.IndexOf("gui.OpenWindow 0"));
    EXPECT_TRUE(std::none_of(log.calls.begin(), log.calls.end(), [](const std::string& call) {
        return call.starts_with("gui.WaitWindowEvent");
    }));  // start-up runs no pass
    EXPECT_EQ(visual::Skin.SkinFolder, "Graph/");
    EXPECT_EQ(audio::Recorder.MciReplyBuffer, std::string(256, ' '));
    // WrapPosition equals the 290 passed to OpenScreen in "surface.OpenScreen 0 4 4 290 50".
    EXPECT_EQ(visual::Marquee.WrapPosition, 290);
    // The font before the skin, the screen inside the opened window.
    EXPECT_LT(log.IndexOf("surface.LoadFont Comic Sans MS 12"),
              log.IndexOf("system.LoadImage Graph/skin.jpg"));
    EXPECT_LT(log.IndexOf("gui.OpenWindow 0"), log.IndexOf("surface.OpenScreen 0 4 4 290 50"));
    EXPECT_TRUE(visual::Screen.ScreenOpen);
    // BarTable and SpectrumBuffer each hold 513 entries; the bar tests index slots up to 509.
    EXPECT_EQ(visual::Bars.BarTable.size(), 513u);
    EXPECT_EQ(visual::Bars.SpectrumBuffer.size(), 513u);
    ASSERT_TRUE(gui.IsWindowOpen(common::WindowId::MainWindow));
    EXPECT_EQ(gui.windows[common::WindowId::MainWindow].title, "Vexa Radio");
    // Shaped and painted from the skin last, once the window has everything.
    ASSERT_NE(gui.windows[common::WindowId::MainWindow].skin, nullptr);
    EXPECT_EQ(gui.windows[common::WindowId::MainWindow].skin->pixels,
              visual::Skin.Images[common::ImageId::SkinImage].pixels);
    // The shape has the main window's height of 140.
    EXPECT_EQ(gui.windows[common::WindowId::MainWindow].shape.height, 140);
}

// A first run creates an empty config.txt and writes the default preferences. A second start with
// the listener's own vexa-radio.conf leaves it at 20 bytes, the length of "timeshift-minutes=5\n".
TEST_F(StartUpTest, AFirstRunCreatesAnEmptySettingsFileAndSelectsTheFirstStation) {
    MakeSkinFolder();

    ASSERT_EQ(StartUpResult(), std::nullopt);

    ASSERT_TRUE(fs::exists("config.txt"));
    EXPECT_EQ(fs::file_size("config.txt"), 0u);
    std::ifstream preferences("vexa-radio.conf");
    std::stringstream text;
    text << preferences.rdbuf();
    EXPECT_EQ(text.str(),
              "[General]\nkeep-titles=true\nlevel-stations=true\ntimeshift-minutes=60\n");
    // The listener's own file is never written over.
    std::ofstream("vexa-radio.conf") << "timeshift-minutes=5\n";
    ASSERT_EQ(StartUpResult(), std::nullopt);
    EXPECT_EQ(fs::file_size("vexa-radio.conf"), 20u);
    // With no stored position, the window opens at (0, 0). The combo holds the 175-item directory
    // with item 0 selected, the volume is at 0, and start-up leaves no event queued.
    EXPECT_EQ(gui.windows[common::WindowId::MainWindow].x, 0);
    EXPECT_EQ(gui.windows[common::WindowId::MainWindow].y, 0);
    EXPECT_EQ(gui.controls[common::ControlId::StationCombo].items.size(), 175u);
    EXPECT_EQ(gui.ControlState(common::ControlId::StationCombo), 0);
    EXPECT_EQ(gui.ControlState(common::ControlId::VolumeSlider), 0);
    EXPECT_TRUE(gui.queue.empty());
}

// Values left over from earlier runs in Settings and Marquee are reset: a stale SavedWindowX of 77
// does not move the window, and MarqueeX goes back to 0.
TEST_F(StartUpTest, StartingTwiceBeginsFromZeroState) {
    MakeSkinFolder();
    model::Settings.SavedWindowX = 77;
    visual::Marquee.MarqueeX = 13;

    ASSERT_EQ(StartUpResult(), std::nullopt);

    EXPECT_EQ(gui.windows[common::WindowId::MainWindow].x, 0);
    EXPECT_EQ(visual::Marquee.MarqueeX, 0);
}

}  // namespace
