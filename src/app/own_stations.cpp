#include "app/own_stations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "common/bounded_read.h"
#include "model/own_stations.h"
#include "model/station_directory.h"

namespace app {
namespace {

using model::OwnStationLimits;

// The listener may not know which folder the program runs in: the messages name the file by
// its full path.
std::string ShownPath() {
    std::error_code error;
    const std::filesystem::path path =
        std::filesystem::absolute(model::kOwnStationsFileName, error);
    return error ? model::kOwnStationsFileName : path.string();
}

void Tell(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void TellFileProblem(const std::string& shown_path, const char* problem) {
    Tell("vexa-radio: " + shown_path + ": " + problem + "; its stations are left out");
}

// Opened without blocking and kept only when it is a regular file: a FIFO or a device would hold
// the start up or never end. The file descriptor, or -1.
int OpenRegularFile(const std::string& shown_path) {
    const int fd = open(model::kOwnStationsFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) TellFileProblem(shown_path, std::strerror(errno));
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
    close(fd);
    TellFileProblem(shown_path, "no regular file");
    return -1;
}

std::optional<std::string> ReadOwnStationsFile(const std::string& shown_path) {
    const int fd = OpenRegularFile(shown_path);
    if (fd < 0) return std::nullopt;
    // One byte more than the parser reads, so that it sees the file goes on.
    std::optional<std::string> text = common::ReadAtMost(fd, OwnStationLimits::kMostBytes + 1);
    if (!text) TellFileProblem(shown_path, std::strerror(errno));
    close(fd);
    return text;
}

void TellBadLines(const std::string& shown_path, const model::OwnStationList& list) {
    for (const model::BadLine& line : list.bad_lines)
        Tell(model::DescribeBadLine(shown_path, line));
    if (list.unreported_bad_lines > 0)
        Tell(model::DescribeUnreportedBadLines(shown_path, list.unreported_bad_lines));
}

}  // namespace

void LoadOwnStations() {
    const std::string shown_path = ShownPath();
    const std::optional<std::string> text = ReadOwnStationsFile(shown_path);
    if (!text) return;
    const model::OwnStationList list = model::ParseOwnStations(*text);
    TellBadLines(shown_path, list);
    model::AddOwnStations(list.stations);
}

}  // namespace app
