#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/station_directory.h"

namespace model {

// The listener's own stations: one a line, the name, a tab, then an http or https address.
// Blank lines and lines starting with "#" are notes; a CR before the line feed and a UTF-8 byte
// order mark at the start are dropped.
inline constexpr const char* kOwnStationsFileName = "stations.tsv";

// What keeps a hostile file from eating memory or holding up the start.
struct OwnStationLimits {
    // Only the lines that end within the first MiB of the file are read.
    static constexpr std::size_t kMostBytes = 1 << 20;
    static constexpr int kMostStations = 2000;
    static constexpr std::size_t kLongestLine = 4096;
    // A recording is named after its station: the name, the time and ".wav" must fit in the
    // 255 bytes a file name may have.
    static constexpr std::size_t kLongestName = 200;
    // Bad lines past these are only counted.
    static constexpr int kMostReportedBadLines = 50;
};

struct BadLine {
    int number = 0;  // from 1
    std::string reason;
    bool operator==(const BadLine&) const = default;
};

struct OwnStationList {
    std::vector<StationEntry> stations;
    std::vector<BadLine> bad_lines;  // the first OwnStationLimits::kMostReportedBadLines
    int unreported_bad_lines = 0;
};

// The stations of the file's text, in their order, and why each bad line was skipped. A line
// is bad when it is too long, is not UTF-8, has no tab, a name that is blank, too long or holds
// a control character, or an address that is empty, holds a space or a control character, or
// is not http or https. The name is kept as written; the address without the white space
// around it. Text past OwnStationLimits::kMostBytes and lines past the last station allowed
// are skipped, and said so once at the first line skipped.
OwnStationList ParseOwnStations(std::string_view text);

// The line that tells the listener about a bad line of the file: where, and why.
std::string DescribeBadLine(const std::string& file, const BadLine& line);
// The line that tells how many bad lines were not described one by one.
std::string DescribeUnreportedBadLines(const std::string& file, int count);

}  // namespace model
