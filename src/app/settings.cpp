#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/playback_controller.h"
#include "common/ids.h"
#include "common/rounding.h"
#include "model/playlist.h"
#include "platform/platform.h"

namespace app {
namespace {

constexpr mode_t kNewFileMode = 0644;

// The file is opened for reading and writing, created when missing: a file that cannot be
// written is not read either. Only a regular file counts; a FIFO, a device or a folder would
// block the read or take the bytes elsewhere. The file descriptor, or -1.
int OpenRegularFile(const char* path, int flags) {
    const int fd = open(path, flags | O_CLOEXEC | O_NONBLOCK, kNewFileMode);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
    close(fd);
    return -1;
}

// A damaged file can hold any number; Qt's rectangle arithmetic overflows far off the screens.
int ScreenCoordinate(std::int32_t value) { return value < -32768 || value > 32767 ? 0 : value; }

// Reads numbers and text lines; whatever lies beyond the end of the file reads as 0 or empty.
class SettingsReader {
 public:
    explicit SettingsReader(std::FILE* file) : file_(file) {}

    std::int32_t ReadNumber() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int byte = std::getc(file_);
            if (byte != EOF) value |= static_cast<std::uint32_t>(byte) << shift;
        }
        return static_cast<std::int32_t>(value);
    }

    // Up to CR, LF, NUL or the end; CR LF is one terminator.
    std::string ReadLine() {
        std::string text;
        for (int byte = std::getc(file_); byte != EOF; byte = std::getc(file_)) {
            if (byte == '\r') {
                SkipFollowingLineFeed();
                break;
            }
            if (byte == '\n' || byte == '\0') break;
            text.push_back(static_cast<char>(byte));
        }
        return text;
    }

    bool AtEnd() {
        const int byte = std::getc(file_);
        if (byte == EOF) return true;
        std::ungetc(byte, file_);
        return false;
    }

 private:
    void SkipFollowingLineFeed() {
        const int byte = std::getc(file_);
        if (byte != '\n' && byte != EOF) std::ungetc(byte, file_);
    }

    std::FILE* file_;
};

void AppendNumber(std::string& bytes, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(bits >> shift));
}

void AppendLine(std::string& bytes, const std::string& text) {
    bytes += text;
    bytes += "\r\n";
}

// Entries promised by the count but missing from the file are not made up: reading stops at the
// end of the file, so a huge count costs nothing.
void ReadPlaylistEntries(SettingsReader& reader, std::int32_t count) {
    for (std::int32_t i = 0; i < count && !reader.AtEnd(); ++i) {
        model::PlaylistEntry& entry = model::Playlist.Insert();
        entry.Name = reader.ReadLine();
        entry.Path = reader.ReadLine();
    }
}

void ReadSettings(SettingsReader& reader) {
    model::Settings.SavedStationIndex = reader.ReadNumber();
    model::Settings.SavedWindowX = ScreenCoordinate(reader.ReadNumber());
    model::Settings.SavedWindowY = ScreenCoordinate(reader.ReadNumber());
    model::Settings.LastMp3Folder = reader.ReadLine();
    ReadPlaylistEntries(reader, reader.ReadNumber());
    audio::Playback.Volume = static_cast<float>(reader.ReadNumber());
}

// Entries without a name are left out, and the count says how many follow.
std::string EncodeSettings() {
    std::string bytes;
    const platform::Point corner = platform::TheGui().WindowPosition(common::WindowId::MainWindow);
    AppendNumber(bytes, platform::TheGui().ControlState(common::ControlId::StationCombo));
    AppendNumber(bytes, corner.x);
    AppendNumber(bytes, corner.y);
    AppendLine(bytes, model::Settings.LastMp3Folder);
    std::string entries;
    std::int32_t count = 0;
    for (const model::PlaylistEntry& entry : model::Playlist.Entries()) {
        if (entry.Name.empty()) continue;
        AppendLine(entries, entry.Name);
        AppendLine(entries, entry.Path);
        ++count;
    }
    AppendNumber(bytes, count);
    bytes += entries;
    AppendNumber(bytes, common::RoundHalfEven(audio::Playback.Volume));
    return bytes;
}

// Where the settings really are: config.txt, or the file it links to, whose folder takes the
// new file.
std::string SettingsPath() {
    char* resolved = realpath(kSettingsFileName, nullptr);
    if (!resolved) return kSettingsFileName;
    std::string path = resolved;
    std::free(resolved);
    return path;
}

struct StoredFile {
    bool writable = false;  // missing, or a regular file the program may write
    std::string bytes;
    mode_t mode = kNewFileMode;
};

StoredFile ReadStoredFile(const std::string& path) {
    const int fd = OpenRegularFile(path.c_str(), O_RDWR);
    if (fd < 0) return {errno == ENOENT && access(path.c_str(), F_OK) != 0, {}, kNewFileMode};
    StoredFile stored{true, {}, kNewFileMode};
    struct stat info {};
    if (fstat(fd, &info) == 0) stored.mode = info.st_mode & 07777;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        stored.bytes.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return stored;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file in the same folder, on the disk before it takes the old one's name: a crash or a
// full disk leaves the old file or the new one, never a mixture.
bool ReplaceWhole(const std::string& path, const std::string& bytes, mode_t mode) {
    const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool written = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (written && closed && rename(temporary.c_str(), path.c_str()) == 0) return true;
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
}
}  // namespace

void LoadSettings() {
    const int fd = OpenRegularFile(kSettingsFileName, O_RDWR | O_CREAT);
    if (fd < 0) return;
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return;
    }
    SettingsReader reader(file);
    ReadSettings(reader);
    std::fclose(file);
}

// The bytes the file holds past the settings are carried over, so the file stays what it was
// beyond them.
void SaveSettings() {
    const std::string path = SettingsPath();
    const StoredFile stored = ReadStoredFile(path);
    if (!stored.writable) return;
    std::string bytes = EncodeSettings();
    if (stored.bytes.size() > bytes.size()) bytes += stored.bytes.substr(bytes.size());
    if (!ReplaceWhole(path, bytes, stored.mode))
        std::fprintf(stderr, "vexa-radio: the settings could not be saved to %s: %s\n",
                     path.c_str(), std::strerror(errno));
}

}  // namespace app
