/*
 * Tests the recorder through the fake program. Record and Stop are clicked on the main window, and
 * the results are read from the logged mci command strings, the marquee text, the button images,
 * the files in the working folder and any error messages. The fixture starts the program with a
 * skin folder, fixes the fake local time and selects combo row 25. It then clears the log so that
 * only commands sent by the test are seen. Further tests cover how recordings are named: the time
 * stamp, numbered names on a clash, slashes in a station name, an unwritable folder, hidden takes
 * left by ended processes and saving when the program ends mid-recording.
 */
#include "audio/recorder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "audio/playback_controller.h"
#include "common/ids.h"
#include "fakes/program_fixture.h"
#include "model/playlist.h"
#include "model/station_directory.h"
#include "visual/marquee.h"
#include "visual/skin_images.h"

namespace {

namespace fs = std::filesystem;
using namespace common;
using fakes::Message;

// These are the four commands one Record click sends, in order. The rates are consistent: 176400
// bytes per second is 44100 samples × 2 channels × 2 bytes for 16 bits, and an alignment of 4 is 2
// channels × 2 bytes.
const std::vector<std::string> kStartSequence = {
    "mci open new type waveaudio alias recsound",
    "mci set recsound time format ms",
    "mci set recsound alignment 4 bitspersample 16 samplespersec 44100 channels 2 bytespersec "
    "176400",
    "mci record recsound",
};

std::tm December9At7_5_3() {
    // std::tm counts tm_year from 1900 and tm_mon from 0, so 11 is the twelfth month.
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 9;
    when.tm_hour = 7;
    when.tm_min = 5;
    when.tm_sec = 3;
    return when;
}

// A running program whose clock reads 9 December 2024, 07:05:03, station 24 ("Fip") chosen.
class RecorderTest : public fakes::ProgramTest {
 protected:
    void SetUp() override {
        ProgramTest::SetUp();
        MakeSkinFolder();
        ASSERT_EQ(StartUpResult(), std::nullopt);
        system.local_time = December9At7_5_3();
        // Combo rows are offset from station numbers: row 25 is the one whose text the first test
        // checks as starting with 24.
        gui.SetControlState(ControlId::StationCombo, 25);
        log.calls.clear();
    }
    void Click(ControlId control) {
        gui.queue.push_back({EventKind::ControlEvent, WindowId::MainWindow, control});
        ASSERT_EQ(PassResult(), std::nullopt);
    }
    // Keeps only the log lines that begin with "mci ", leaving out the gui and audio calls.
    std::vector<std::string> MciCommands() {
        std::vector<std::string> commands;
        for (const std::string& call : log.calls)
            if (call.starts_with("mci ")) commands.push_back(call);
        return commands;
    }
};

TEST_F(RecorderTest, RecordSendsTheStartSequenceAndKeepsThePressedLook) {
    ASSERT_EQ(gui.ItemText(ControlId::StationCombo, 25), "24-Fip");
    audio::Playback.IsPlaying = true;

    Click(ControlId::RecordButton);

    EXPECT_EQ(MciCommands(), kStartSequence);
    // With playback marked as playing, the Record click also logs "audio.SetOutput 0".
    EXPECT_TRUE(log.Contains("audio.SetOutput 0"));
    EXPECT_TRUE(audio::Recorder.IsRecording);
    EXPECT_EQ(visual::Marquee.MarqueeText, "++++++++RECORD !!++++++++");
    EXPECT_EQ(gui.controls[ControlId::RecordButton].image,
              &visual::Skin.Images[ImageId::RecordPressedImage]);
    EXPECT_EQ(audio::Recorder.MciReplyBuffer.size(), 256u);
}

TEST_F(RecorderTest, RecordingAgainSendsTheSequenceAgainToTheDeviceAlreadyOpen) {
    Click(ControlId::RecordButton);
    // A second Record while recording sends all four commands again, the open included, and the
    // fake device stays open.
    Click(ControlId::RecordButton);

    std::vector<std::string> twice = kStartSequence;
    twice.insert(twice.end(), kStartSequence.begin(), kStartSequence.end());
    EXPECT_EQ(MciCommands(), twice);
    EXPECT_TRUE(mci.open);
}

TEST(RecordingNameTest, TheSourceAndTheLocalTimeWithoutLeadingZeros) {
    std::tm late = December9At7_5_3();
    late.tm_mday = 31;
    late.tm_hour = 23;
    late.tm_min = 59;
    late.tm_sec = 0;
    // The name is the source, then the day, month and year in brackets, then the hour, minute and
    // second, all without leading zeros, then ".wav". Hour 7, minute 5 and second 3 give "7-5-3".
    // An empty source leaves the bracket at the front.
    EXPECT_EQ(audio::MakeRecordingName("Fip", December9At7_5_3()), "Fip(9-12-2024)7-5-3.wav");
    EXPECT_EQ(audio::MakeRecordingName("song.mp3", December9At7_5_3()),
              "song.mp3(9-12-2024)7-5-3.wav");
    EXPECT_EQ(audio::MakeRecordingName("", late), "(31-12-2024)23-59-0.wav");
}

TEST_F(RecorderTest, StopSavesTheRecordingAndNamesItAfterWhatPlaysThen) {
    struct Case {
        const char* what;
        void (*prepare)(fakes::FakeGui&);
        const char* file;
    };
    const Case cases[] = {
        {"the selected station, chosen during the recording",
         [](fakes::FakeGui& g) { g.SetControlState(ControlId::StationCombo, 16); },
         "Rmc(9-12-2024)7-5-3.wav"},
        {"the current playlist file",
         [](fakes::FakeGui&) {
             model::Playlist.Insert() = {"song.mp3", "/music/song.mp3"};
             audio::Playback.FileMode = true;
         },
         "song.mp3(9-12-2024)7-5-3.wav"},
        {"an entry without a path",
         [](fakes::FakeGui&) {
             model::Playlist.Insert() = {"x", ""};
             audio::Playback.FileMode = true;
         },
         "(9-12-2024)7-5-3.wav"},
        {"no selected station",
         [](fakes::FakeGui& g) { g.SetControlState(ControlId::StationCombo, -1); },
         "(9-12-2024)7-5-3.wav"},
        {"an own station whose name holds slashes, which must not lead to another folder",
         [](fakes::FakeGui& g) {
             // The own station lands at row 176. Its leading and trailing spaces are dropped and
             // each slash becomes a dash, so the ".." parts stay plain text inside a single file
             // name in the current folder.
             model::AddOwnStations({{" AC/DC ../../Rock ", "http://rock.example/"}});
             g.SetControlState(ControlId::StationCombo, 176);
         },
         "AC-DC ..-..-Rock(9-12-2024)7-5-3.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Any .wav left by the previous case is removed, so the exists checks below see only this
        // case's file.
        for (const auto& file : fs::directory_iterator(".")) {
            if (file.path().extension() == ".wav") fs::remove(file.path());
        }
        audio::Playback.FileMode = false;
        gui.SetControlState(ControlId::StationCombo, 25);
        Click(ControlId::RecordButton);
        c.prepare(gui);
        // The log is cleared after prepare, so MciCommands lists only what Stop sends.
        log.calls.clear();

        Click(ControlId::StopButton);

        EXPECT_EQ(MciCommands(),
                  (std::vector<std::string>{"mci save recsound Record.wav", "mci close recsound"}));
        EXPECT_TRUE(fs::exists(c.file));
        EXPECT_FALSE(fs::exists("Record.wav"));
        EXPECT_FALSE(audio::Recorder.IsRecording);
        EXPECT_EQ(gui.controls[ControlId::RecordButton].image,
                  &visual::Skin.Images[ImageId::RecordImage]);
        // Stop saves to Record.wav and closes the device before its 500 ms sleep, and the rename
        // happens after that, since Record.wav is gone by the time the checks run.
        EXPECT_LT(log.IndexOf("mci close recsound"), log.IndexOf("system.Sleep 500"));
    }
    EXPECT_TRUE(system.messages.empty());
}

// A name already taken is never replaced: the next ones get " (2)", " (3)" before ".wav".
TEST_F(RecorderTest, RecordingsInTheSameSecondGetNumberedNamesAndNoneIsReplaced) {
    Click(ControlId::RecordButton);
    Click(ControlId::StopButton);
    // Text is appended to the first recording so that the final check can show the later saves did
    // not overwrite it.
    std::ofstream("Fip(9-12-2024)7-5-3.wav", std::ios::app) << " first";
    Click(ControlId::RecordButton);
    Click(ControlId::StopButton);
    Click(ControlId::RecordButton);
    Click(ControlId::StopButton);

    EXPECT_TRUE(system.messages.empty());
    EXPECT_FALSE(fs::exists("Record.wav"));
    EXPECT_TRUE(fs::exists("Fip(9-12-2024)7-5-3 (2).wav"));
    // The third recording takes " (3)" because both the plain name and " (2)" already exist.
    EXPECT_EQ(audio::Recorder.RecordingName, "Fip(9-12-2024)7-5-3 (3).wav");
    std::ifstream first("Fip(9-12-2024)7-5-3.wav");
    std::string content((std::istreambuf_iterator<char>(first)), {});
    // The fake save writes "RIFF recording", and the appended " first" is still there, so this
    // file was never replaced.
    EXPECT_EQ(content, "RIFF recording first");
}

// Only a folder that cannot be written makes the name fail; then Record.wav stays and the
// message says so.
TEST_F(RecorderTest, ARenameThatReallyFailsKeepsRecordWavAndSaysSo) {
    Click(ControlId::RecordButton);
    // The folder loses every write bit, so no file can be renamed inside it.
    fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    const bool root = geteuid() == 0;
    // Permission bits do not stop root, so the Stop runs under an unprivileged user id and root is
    // restored afterwards.
    if (root) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    Click(ControlId::StopButton);
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
    }
    // Write access comes back so that the folder can be cleaned up after the test.
    fs::permissions(".", fs::perms::owner_all);

    EXPECT_EQ(system.messages,
              (std::vector<Message>{{"erreur", "pas pu renommer le fichier Record.wav"}}));
}

// A take left by a process that ended without a Stop is found at the next start; one whose
// process still runs is left to it.
TEST_F(RecorderTest, HiddenTakesOfEndedProcessesGetAVisibleNameAtStart) {
    // The child exits at once through _Exit, which skips the atexit handlers and the test
    // framework's teardown. Reaping it with waitpid yields the pid of a process that has certainly
    // ended.
    const pid_t ended = fork();
    if (ended == 0) std::_Exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const std::string orphan = ".recording-" + std::to_string(ended) + ".wav";
    // Hidden takes carry a pid in their name: one belongs to the ended child, the other to this
    // test process, which is still running.
    const std::string mine = ".recording-" + std::to_string(getpid()) + ".wav";
    for (const std::string& name : {orphan, mine}) std::ofstream(name) << "RIFF take";
    std::tm when = December9At7_5_3();
    const std::time_t stamp = std::mktime(&when);
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    // With flags of 0, utimensat follows links and sets the access and modification times, here
    // both to the fixed moment built above. mktime reads the std::tm as local time.
    ASSERT_EQ(utimensat(AT_FDCWD, orphan.c_str(), times, 0), 0);

    // This second start-up is the one that looks for hidden takes.
    ASSERT_EQ(StartUpResult(), std::nullopt);

    EXPECT_FALSE(fs::exists(orphan));
    EXPECT_TRUE(fs::exists("Enregistrement récupéré(9-12-2024)7-5-3.wav"));
    EXPECT_TRUE(fs::exists(mine));
}

TEST_F(RecorderTest, StopWhileIdleSendsNothing) {
    Click(ControlId::StopButton);
    // With no recording under way, Stop sends no mci command at all.
    EXPECT_TRUE(MciCommands().empty());
}

TEST_F(RecorderTest, EndingTheProgramWhileRecordingSavesAndNamesTheRecording) {
    // A right button press and a close request both end the program, and each must save the
    // recording first.
    const platform::Event ways_out[] = {{EventKind::RightButtonPress, WindowId::MainWindow},
                                        {EventKind::CloseRequest, WindowId::MainWindow}};
    for (const platform::Event& way_out : ways_out) {
        // SCOPED_TRACE labels any failure with the number of the event kind being tried.
        SCOPED_TRACE(NumberOf(way_out.kind));
        fs::remove("Fip(9-12-2024)7-5-3.wav");
        // Each way out needs a running program, so the program is started again and row 25 is
        // reselected before recording.
        ASSERT_EQ(StartUpResult(), std::nullopt);
        gui.SetControlState(ControlId::StationCombo, 25);
        Click(ControlId::RecordButton);
        gui.queue.push_back(way_out);

        // 0 is the exit value once the program has ended.
        EXPECT_EQ(PassResult(), 0);

        EXPECT_TRUE(fs::exists("Fip(9-12-2024)7-5-3.wav"));
        EXPECT_FALSE(mci.open);
    }
}

}  // namespace
