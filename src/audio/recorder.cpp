#include "audio/recorder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "audio/playback_controller.h"
#include "common/hidden_take.h"
#include "common/ids.h"
#include "common/messages.h"
#include "common/text.h"
#include "model/playlist.h"
#include "model/station_directory.h"
#include "platform/platform.h"
#include "visual/marquee.h"
#include "visual/skin_images.h"

namespace audio {
namespace {

constexpr const char* kAlias = "recsound";
constexpr const char* kRecordingText = "++++++++RECORD !!++++++++";
constexpr const char* kRenameFailedText = "pas pu renommer le fichier Record.wav";
constexpr int kChannels = 2;
constexpr int kBitsPerSample = 16;
constexpr int kSamplesPerSecond = 44100;
constexpr int kBlockAlign = kChannels * kBitsPerSample / 8;

std::string FormatCommand() {
    return std::string("set ") + kAlias + " alignment " + std::to_string(kBlockAlign) +
           " bitspersample " + std::to_string(kBitsPerSample) + " samplespersec " +
           std::to_string(kSamplesPerSecond) + " channels " + std::to_string(kChannels) +
           " bytespersec " + std::to_string(kSamplesPerSecond * kBlockAlign);
}

// A listener's own station may be called "AC/DC": a slash would make the recording's name a
// path into another folder.
std::string WithoutSlashes(std::string name) {
    std::ranges::replace(name, '/', '-');
    return name;
}

// What plays when the recording stops, not when it started. Without a current entry or a
// selected station the name is empty and the file name starts with "(".
std::string SourceName() {
    if (Playback.FileMode) {
        const model::PlaylistEntry* entry = model::Playlist.Current();
        return common::TrimSpaces(entry ? common::FilePart(entry->Path) : std::string());
    }
    const model::StationEntry* station = model::SelectedStation();
    return WithoutSlashes(common::TrimSpaces(station ? station->Name : std::string()));
}

constexpr const char* kRecoveredSource = "Enregistrement récupéré";
constexpr int kMostNamesTried = 1000;

// Never replaces the target; false with errno EEXIST when it exists.
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // Filesystems without the flag: a hard link fails just the same on an existing target.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

// "name.wav", else "name (2).wav", "name (3).wav" ...: an earlier recording of the same second
// stays as it was. The name taken, empty when the move failed for another reason.
std::string MoveToFreeName(const std::string& from, const std::string& name) {
    const std::size_t dot = name.rfind(".wav");
    for (int n = 1; n <= kMostNamesTried; ++n) {
        const std::string to =
            n == 1 ? name : name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
        if (MoveWithoutReplacing(from, to)) return to;
        if (errno != EEXIST) return {};
    }
    return {};
}

// The process a hidden take belongs to, or 0 when the name is not one's.
long TakeOwner(const std::string& name) {
    const std::string prefix = common::kHiddenTakePrefix, suffix = common::kHiddenTakeSuffix;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stol(digits);
}

bool ProcessRuns(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

std::tm LocalTimeOf(const std::string& path) {
    struct stat info {};
    std::tm when{};
    if (stat(path.c_str(), &info) == 0) localtime_r(&info.st_mtime, &when);
    return when;
}

}  // namespace

RecorderState Recorder;

void ResetRecorder() { Recorder = RecorderState{}; }

int SendMciCommand(const std::string& command) {
    return platform::TheMci().Send(command, Recorder.MciReplyBuffer);
}

std::string MakeRecordingName(const std::string& source, const std::tm& when) {
    return source + "(" + std::to_string(when.tm_mday) + "-" + std::to_string(when.tm_mon + 1) +
           "-" + std::to_string(when.tm_year + 1900) + ")" + std::to_string(when.tm_hour) + "-" +
           std::to_string(when.tm_min) + "-" + std::to_string(when.tm_sec) + ".wav";
}

// The pressed look stays until Stop puts the rest image back.
void OnRecordClicked() {
    platform::TheGui().SetButtonImage(common::ControlId::RecordButton,
                                      visual::ImageOf(common::ImageId::RecordPressedImage));
    platform::TheAudioEngine().SetOutput(0);
    Recorder.IsRecording = true;
    StartRecording();
    visual::Marquee.MarqueeText = kRecordingText;
}

void StartRecording() {
    SendMciCommand(std::string("open new type waveaudio alias ") + kAlias);
    SendMciCommand(std::string("set ") + kAlias + " time format ms");
    SendMciCommand(FormatCommand());
    SendMciCommand(std::string("record ") + kAlias);
}

void StopRecording(const std::string& file_name) {
    SendMciCommand(std::string("save ") + kAlias + " " + file_name);
    SendMciCommand(std::string("close ") + kAlias);
    Recorder.RecordingName = MoveToFreeName(
        file_name, MakeRecordingName(SourceName(), platform::TheSystem().LocalTime()));
    if (Recorder.RecordingName.empty())
        platform::ShowError(common::kErrorTitleLower, kRenameFailedText);
}

// A take whose process ended without a Stop (a crash, a kill, a power cut) gets a visible name
// of the usual kind, dated by the file; its header is current up to the last second written.
void RecoverLeftoverRecordings() {
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(".", error)) {
        const std::string name = file.path().filename().string();
        const long owner = TakeOwner(name);
        if (owner <= 0 || ProcessRuns(owner) || !file.is_regular_file(error)) continue;
        MoveToFreeName(name, MakeRecordingName(kRecoveredSource, LocalTimeOf(name)));
    }
}

}  // namespace audio
