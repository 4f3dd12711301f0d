#include "model/own_stations.h"

#include <algorithm>

#include "common/text.h"

namespace model {
namespace {

using Limits = OwnStationLimits;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
constexpr std::string_view kWebSchemes[] = {"http://", "https://"};
constexpr const char* kAndTheRest = "; the lines after it are skipped too";

std::string_view TrimWhite(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool HasControl(std::string_view text) { return std::ranges::any_of(text, IsControl); }

bool HasSpaceOrControl(std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return c == ' ' || IsControl(c); });
}

// The scheme is matched without regard to case, as the play path lowers the address anyway.
bool IsWebAddress(std::string_view address) {
    const std::string head = common::Lower(std::string(address.substr(0, 8)));
    return std::ranges::any_of(kWebSchemes, [&](std::string_view scheme) {
        return head.starts_with(scheme) && address.size() > scheme.size();
    });
}

// Takes the next line off the text, without its line feed and the CR before it.
std::string_view TakeNextLine(std::string_view& text) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// The text up to the end of its last line that ends within the bound: a line cut in the middle
// would read as another station.
std::string_view WithinBound(std::string_view text) {
    if (text.size() <= Limits::kMostBytes) return text;
    const std::size_t last_feed = text.rfind('\n', Limits::kMostBytes - 1);
    return last_feed == std::string_view::npos ? std::string_view() : text.substr(0, last_feed + 1);
}

bool IsNote(std::string_view line) { return line.starts_with('#') || TrimWhite(line).empty(); }

std::string NameProblem(std::string_view name) {
    if (name.find_first_not_of(' ') == std::string_view::npos) return "no name before the tab";
    if (HasControl(name)) return "a control character in the name";
    if (name.size() > Limits::kLongestName)
        return "a name longer than " + std::to_string(Limits::kLongestName) + " bytes";
    return {};
}

std::string AddressProblem(std::string_view address) {
    if (address.empty()) return "no address after the tab";
    if (HasSpaceOrControl(address)) return "a space or a control character in the address";
    if (!IsWebAddress(address)) return "not an http or https address";
    return {};
}

// Why the line is no station; empty when it is one.
std::string ProblemOf(std::string_view line) {
    if (line.size() > Limits::kLongestLine)
        return "longer than " + std::to_string(Limits::kLongestLine) + " bytes";
    if (!common::IsValidUtf8(line)) return "not UTF-8";
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return "no tab between the name and the address";
    if (std::string problem = NameProblem(line.substr(0, tab)); !problem.empty()) return problem;
    return AddressProblem(TrimWhite(line.substr(tab + 1)));
}

StationEntry StationOf(std::string_view line) {
    const std::size_t tab = line.find('\t');
    return {std::string(line.substr(0, tab)), std::string(TrimWhite(line.substr(tab + 1)))};
}

void Report(OwnStationList& list, int number, std::string reason) {
    if (list.bad_lines.size() < static_cast<std::size_t>(Limits::kMostReportedBadLines)) {
        list.bad_lines.push_back({number, std::move(reason)});
    } else {
        ++list.unreported_bad_lines;
    }
}

// False when the line would be one station too many: nothing after it is read.
bool TakeLine(OwnStationList& list, int number, std::string_view line) {
    if (IsNote(line)) return true;
    if (std::string problem = ProblemOf(line); !problem.empty()) {
        Report(list, number, std::move(problem));
        return true;
    }
    if (list.stations.size() == static_cast<std::size_t>(Limits::kMostStations)) {
        list.bad_lines.push_back({number, "more than " + std::to_string(Limits::kMostStations) +
                                              " stations" + kAndTheRest});
        return false;
    }
    list.stations.push_back(StationOf(line));
    return true;
}

}  // namespace

// The bound counts the file's bytes, a byte order mark included: the reader stops one byte past
// it, and what it cut must be told whatever the first bytes are.
OwnStationList ParseOwnStations(std::string_view text) {
    OwnStationList list;
    std::string_view rest = WithinBound(text);
    const bool cut = rest.size() < text.size();
    if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
    int number = 0;
    while (!rest.empty())
        if (!TakeLine(list, ++number, TakeNextLine(rest))) return list;
    if (cut)
        list.bad_lines.push_back(
            {number + 1, std::string("past the first MiB of the file") + kAndTheRest});
    return list;
}

std::string DescribeBadLine(const std::string& file, const BadLine& line) {
    return "vexa-radio: " + file + ", line " + std::to_string(line.number) +
           " skipped: " + line.reason;
}

std::string DescribeUnreportedBadLines(const std::string& file, int count) {
    return "vexa-radio: " + file + ": " + std::to_string(count) + " more bad lines skipped";
}

}  // namespace model
