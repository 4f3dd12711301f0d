// Any bytes as stations.tsv: the parser ends, keeps within its bounds, and every station it
// makes has a printable UTF-8 name and a web address taken from the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/text.h"
#include "model/own_stations.h"

namespace {

using model::OwnStationLimits;

// Only ASCII controls and DEL count, so bytes of 0x80 and above, which UTF-8 uses for non-ASCII
// names, pass.
bool HasControl(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

bool IsFit(const model::StationEntry& station, const std::string& text) {
    const std::string scheme = common::Lower(station.Url.substr(0, 8));
    return !common::TrimSpaces(station.Name).empty() &&
           station.Name.size() <= OwnStationLimits::kLongestName &&
           common::IsValidUtf8(station.Name) && !HasControl(station.Name) &&
           common::IsValidUtf8(station.Url) && !HasControl(station.Url) &&
           station.Url.find(' ') == std::string::npos &&
           (scheme.starts_with("http://") || scheme.starts_with("https://")) &&
           text.find(station.Url) != std::string::npos;
}

// Line numbers must rise strictly from above zero, and each must have a reason, so a repeated or
// zero number fails.
bool AreInOrder(const std::vector<model::BadLine>& lines) {
    int last = 0;
    for (const model::BadLine& line : lines) {
        if (line.number <= last || line.reason.empty()) return false;
        last = line.number;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const model::OwnStationList list = model::ParseOwnStations(text);
    if (list.stations.size() > static_cast<std::size_t>(OwnStationLimits::kMostStations))
        std::abort();
    // The reported bad lines may run to one more than kMostReportedBadLines, and no further.
    if (list.bad_lines.size() >
        static_cast<std::size_t>(OwnStationLimits::kMostReportedBadLines) + 1)
        std::abort();
    if (!AreInOrder(list.bad_lines)) std::abort();
    for (const model::StationEntry& station : list.stations)
        if (!IsFit(station, text)) std::abort();
    return 0;
}
