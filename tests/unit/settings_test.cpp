/*
 * Pins down the binary settings file and how it is read and written. The helpers read and write
 * the file as raw bytes and build four-byte numbers, lowest byte first. The fixture opens the main
 * window and clears the station selection, since a save takes the station and window position from
 * the controls. As kExample shows, the file holds the station, window x and window y as numbers,
 * then the folder, the entry count, each entry's name and path, and the volume, with each text
 * ending in CR LF. The tests cover exact bytes, a longer old file, non-regular files, links,
 * unwritable folders, out-of-range positions, nameless entries, odd input, a first run and random
 * bytes.
 */
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "app/program_state.h"
#include "audio/playback_controller.h"
#include "common/ids.h"
#include "fakes/program_fixture.h"
#include "model/playlist.h"
#include "ui/main_window.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using common::ControlId;
using common::WindowId;

std::string FileBytes() {
    // Binary mode returns CR LF and NUL bytes unchanged, so they can be compared byte for byte.
    std::ifstream in(app::kSettingsFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::string& bytes) {
    std::ofstream(app::kSettingsFileName, std::ios::binary) << bytes;
}

std::string Number(std::uint32_t value) {
    // Number(3) gives the bytes 3, 0, 0, 0. Casting a negative int to uint32_t first gives its
    // two's-complement bytes, so -1 becomes four 0xFF bytes.
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

class SettingsTest : public fakes::ProgramTest {
 protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ui::OpenMainWindow();
        // A state of -1 means no station is selected, which a save writes as four 0xFF bytes.
        gui.controls[ControlId::StationCombo].state = -1;
    }

    // The example of a station, a position, a folder, one entry and a volume.
    void UseExampleState() {
        gui.controls[ControlId::StationCombo].state = 3;
        gui.MoveWindow(WindowId::MainWindow, 100, 200);
        model::Settings.LastMp3Folder = "C:\\Music\\";
        model::PlaylistEntry& entry = model::Playlist.Insert();
        entry.Name = "a.mp3";
        entry.Path = "C:\\Music\\a.mp3";
        audio::Playback.Volume = 128.0f;
    }

    void ForgetState() { app::ResetProgramState(); }

    // The 54 bytes break down as 12 for station, x and y, 11 for the nine-character folder and its
    // CR LF, 4 for the count, 7 for "a.mp3" and its CR LF, 16 for the fourteen-character path and
    // its CR LF, and 4 for the volume. The float volume 128.0 is stored as the integer 128.
    const std::string kExample = Number(3) + Number(100) + Number(200) + "C:\\Music\\\r\n" +
                                 Number(1) + "a.mp3\r\nC:\\Music\\a.mp3\r\n" + Number(128);
};

constexpr fs::perms kOpenFolder = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;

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

TEST_F(SettingsTest, ASaveWritesTheFieldsByteForByte) {
    UseExampleState();

    app::SaveSettings();

    EXPECT_EQ(FileBytes().size(), 54u);
    EXPECT_EQ(FileBytes(), kExample);
}

TEST_F(SettingsTest, ASaveOverALongerFileKeepsItsTailAndTheNextStartReadsTheSameValues) {
    WriteFile(std::string(80, 'x'));
    UseExampleState();

    app::SaveSettings();
    // Only the first 54 of the 80 bytes are overwritten, so 26 'x' bytes remain at the end.
    ASSERT_EQ(FileBytes(), kExample + std::string(26, 'x'));
    // The state is forgotten first, so every value checked below must come from the file.
    ForgetState();
    app::LoadSettings();

    EXPECT_EQ(model::Settings.SavedStationIndex, 3);
    EXPECT_EQ(model::Settings.SavedWindowX, 100);
    EXPECT_EQ(model::Settings.SavedWindowY, 200);
    EXPECT_EQ(model::Settings.LastMp3Folder, "C:\\Music\\");
    ASSERT_EQ(model::Playlist.Count(), 1);
    EXPECT_EQ(model::Playlist.Entries()[0].Name, "a.mp3");
    EXPECT_EQ(model::Playlist.Entries()[0].Path, "C:\\Music\\a.mp3");
    // After loading, the cursor sits on the single entry.
    EXPECT_EQ(model::Playlist.Current(), &model::Playlist.Entries()[0]);
    EXPECT_EQ(audio::Playback.Volume, 128.0f);
}

// A FIFO would hold the start-up for ever, a device would take the bytes elsewhere: neither
// is read, written or replaced.
TEST_F(SettingsTest, AConfigTxtThatIsNoRegularFileCountsAsMissingAndIsLeftAlone) {
    struct Case {
        const char* what;
        void (*make)();
        fs::file_type kind;
    };
    const Case cases[] = {
        {"a FIFO", [] { ASSERT_EQ(mkfifo(app::kSettingsFileName, 0644), 0); }, fs::file_type::fifo},
        {"a link to /dev/zero", [] { fs::create_symlink("/dev/zero", app::kSettingsFileName); },
         fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetState();
        ui::OpenMainWindow();
        // Inside the lambda, ASSERT_EQ only returns from the lambda, so a failed mkfifo shows up
        // as a failure rather than stopping the loop.
        c.make();

        app::LoadSettings();
        EXPECT_EQ(model::Settings.SavedWindowX, 0);
        EXPECT_EQ(model::Playlist.Count(), 0);
        UseExampleState();
        app::SaveSettings();

        // symlink_status does not follow the link, so this checks that the FIFO or the link itself
        // survived the save.
        EXPECT_EQ(fs::symlink_status(app::kSettingsFileName).type(), c.kind);
        fs::remove(app::kSettingsFileName);
    }
}

// The target of a link is read and replaced in its own folder; the link and the mode stay.
TEST_F(SettingsTest, ALinkedConfigTxtIsReplacedAtItsTargetKeepingItsMode) {
    fs::create_directory("elsewhere");
    std::ofstream("elsewhere/settings", std::ios::binary) << kExample;
    fs::permissions("elsewhere/settings", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("elsewhere/settings", app::kSettingsFileName);
    // The x of 100 read from the target shows the load followed the link.
    app::LoadSettings();
    EXPECT_EQ(model::Settings.SavedWindowX, 100);
    gui.MoveWindow(WindowId::MainWindow, 7, 8);

    app::SaveSettings();

    EXPECT_TRUE(fs::is_symlink(app::kSettingsFileName));
    // The substring skips the station's four bytes and takes the x and y just saved.
    EXPECT_EQ(FileBytes().substr(4, 8), Number(7) + Number(8));
    EXPECT_EQ(fs::status("elsewhere/settings").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The target's folder holds one file, so the save left nothing else behind in it.
    EXPECT_EQ(std::distance(fs::directory_iterator("elsewhere"), fs::directory_iterator()), 1);
}

// Where the new file cannot be made, the old one stays whole.
TEST_F(SettingsTest, ASaveThatCannotBeMadeLeavesTheOldFileWhole) {
    WriteFile(kExample + "tail");
    fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // The old file itself stays writable, so only the read-only folder can block the save.
    fs::permissions(app::kSettingsFileName, fs::perms::all);
    UseExampleState();
    gui.MoveWindow(WindowId::MainWindow, 1, 2);

    AsUnprivilegedUser([] { app::SaveSettings(); });

    fs::permissions(".", fs::perms::owner_all);
    EXPECT_EQ(FileBytes(), kExample + "tail");
}

TEST_F(SettingsTest, AWindowPositionFarOffEveryScreenReadsAsZero) {
    // An x of 0x7FFFFFFF and a y of -32769 both read as 0, while 32767 and -32768 below are kept.
    // Together the cases put the bounds at -32768 and 32767.
    WriteFile(Number(0) + Number(0x7FFFFFFF) + Number(static_cast<std::uint32_t>(-32769)) + "\r\n" +
              Number(0) + Number(100));
    app::LoadSettings();
    EXPECT_EQ(model::Settings.SavedWindowX, 0);
    EXPECT_EQ(model::Settings.SavedWindowY, 0);
    WriteFile(Number(0) + Number(32767) + Number(static_cast<std::uint32_t>(-32768)) + "\r\n");
    app::LoadSettings();
    EXPECT_EQ(model::Settings.SavedWindowX, 32767);
    EXPECT_EQ(model::Settings.SavedWindowY, -32768);
}

TEST_F(SettingsTest, NoSelectionAndNamelessEntriesAreSavedAsTheReaderExpects) {
    gui.MoveWindow(WindowId::MainWindow, -10, 5);
    model::Settings.LastMp3Folder = "/music/";
    model::Playlist.Insert() = {"", "/music/lost.mp3"};
    model::Playlist.Insert() = {"b.mp3", "/music/b.mp3"};
    audio::Playback.Volume = 255.0f;

    app::SaveSettings();

    // The unselected station is written as four 0xFF bytes. The nameless entry is left out, so the
    // count is 1.
    EXPECT_EQ(FileBytes(), "\xFF\xFF\xFF\xFF" + Number(-10) + Number(5) + "/music/\r\n" +
                               Number(1) + "b.mp3\r\n/music/b.mp3\r\n" + Number(255));
    // 20 bytes of five numbers, 9 for the folder line and 21 for the one entry's two lines make
    // 50.
    EXPECT_EQ(FileBytes().size(), 20u + (7 + 2) + (5 + 12 + 4));
}

TEST_F(SettingsTest, TheReaderFollowsItsRulesOnOddFiles) {
    struct Case {
        const char* what;
        std::string bytes;
        int station;
        std::string folder;
        std::vector<std::pair<std::string, std::string>> entries;
        float volume;
    };
    // Station 7, x 1, y 2, shared by most cases.
    const std::string head = Number(7) + Number(1) + Number(2);
    const Case cases[] = {
        {"an empty file reads as zeros", "", 0, "", {}, 0.0f},
        {"a number cut short reads its missing bytes as 0", "\x05\x01", 261, "", {}, 0.0f},
        {"a negative count reads no entry and the volume right after it",
         head + "f\r\n" + Number(-3) + Number(42),
         7,
         "f",
         {},
         42.0f},
        {"CR, LF and NUL each end a text; CR LF is one terminator",
         head + "f\n" + Number(2) + "a\rA\0b\r\nB\r\n"s + Number(9),
         7,
         "f",
         {{"a", "A"}, {"b", "B"}},
         9.0f},
        {"after a lone CR the next byte starts the next text",
         head + "f\r\n" + Number(2) + "a\rb\r\nc\r\nd\r\n" + Number(9),
         7,
         "f",
         {{"a", "b"}, {"c", "d"}},
         9.0f},
        {"a count beyond the file creates only the entries present",
         head + "\r\n" + Number(2000000000) + "a\r\nA\r\n",
         7,
         "",
         {{"a", "A"}},
         0.0f},
        {"bytes 13, 10 and 0 inside numbers do no harm",
         Number(0x0D0A000D) + Number(10) + Number(0) + "\r\n" + Number(0) + Number(13),
         0x0D0A000D,
         "",
         {},
         13.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetState();
        WriteFile(c.bytes);

        app::LoadSettings();

        EXPECT_EQ(model::Settings.SavedStationIndex, c.station);
        EXPECT_EQ(model::Settings.LastMp3Folder, c.folder);
        std::vector<std::pair<std::string, std::string>> entries;
        for (const model::PlaylistEntry& e : model::Playlist.Entries())
            entries.push_back({e.Name, e.Path});
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(audio::Playback.Volume, c.volume);
    }
}

TEST_F(SettingsTest, AFirstRunCreatesAnEmptyFileAndReadsZeros) {
    app::LoadSettings();

    // The first load creates config.txt empty and reads every value as zero.
    ASSERT_TRUE(fs::exists(app::kSettingsFileName));
    EXPECT_EQ(fs::file_size(app::kSettingsFileName), 0u);
    EXPECT_EQ(model::Settings.SavedWindowX, 0);
    EXPECT_EQ(model::Playlist.Count(), 0);
}

TEST_F(SettingsTest, AFileThatCannotBeOpenedIsNeitherReadNorWrittenNorCreated) {
    struct Case {
        const char* what;
        void (*prepare)(const std::string& stored);
        void (*undo)();
    };
    const Case cases[] = {
        {"a read-only config.txt",
         [](const std::string& stored) {
             WriteFile(stored);
             // The file keeps its old bytes but loses its write bits, so it cannot be opened for
             // writing.
             fs::permissions(app::kSettingsFileName, fs::perms::owner_read | fs::perms::group_read |
                                                         fs::perms::others_read);
         },
         [] { fs::remove(app::kSettingsFileName); }},
        {"a read-only folder",
         [](const std::string&) {
             fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
         },
         [] { fs::permissions(".", kOpenFolder); }},
        {"a folder named config.txt",
         [](const std::string&) { fs::create_directory(app::kSettingsFileName); },
         [] { fs::remove(app::kSettingsFileName); }},
    };
    // Open to everyone, so that only what each case changes stands in the way.
    fs::permissions(".", kOpenFolder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetState();
        ui::OpenMainWindow();
        c.prepare(kExample);
        // This is taken before the run, so the check afterwards compares against the state before;
        // the folder case never has a regular file.
        const bool existed = fs::is_regular_file(app::kSettingsFileName);

        AsUnprivilegedUser([&] {
            app::LoadSettings();
            EXPECT_EQ(model::Settings.SavedStationIndex, 0);
            EXPECT_EQ(model::Playlist.Count(), 0);
            UseExampleState();
            gui.MoveWindow(WindowId::MainWindow, 1, 1);
            app::SaveSettings();
        });

        EXPECT_EQ(fs::is_regular_file(app::kSettingsFileName), existed);
        if (existed) {
            EXPECT_EQ(FileBytes(), kExample);
        }
        // A file that cannot be opened is passed over without any message.
        EXPECT_TRUE(system.messages.empty());
        c.undo();
    }
}

// Random files, heavy in the bytes the reader treats specially, never crash it, never make it
// read past the file, and never create more entries than the file has bytes.
TEST_F(SettingsTest, RandomFilesAreReadSafely) {
    // The fixed seed makes every round reproducible.
    std::mt19937 random(20261211);
    // The bytes the reader treats specially, CR, LF and NUL, make up three of the seven choices,
    // and 0xFF and 0x7F test the sign of chars.
    const char alphabet[] = {'\r', '\n', '\0', 'a', '\xFF', '\x01', '\x7F'};
    for (int round = 0; round < 3000; ++round) {
        // Each file is 0 to 95 bytes long.
        std::string bytes(random() % 96, '\0');
        for (char& byte : bytes) byte = alphabet[random() % sizeof alphabet];
        ForgetState();
        WriteFile(bytes);

        app::LoadSettings();

        ASSERT_LE(model::Playlist.Count(), static_cast<int>(bytes.size()));
        ASSERT_LE(model::Settings.LastMp3Folder.size(), bytes.size());
        // Loading must leave the file's bytes exactly as they were written.
        ASSERT_EQ(FileBytes(), bytes);
    }
}

}  // namespace
