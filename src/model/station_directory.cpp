/*
 * Builds StationTable and the station combo box together: every entry pushed onto the table is
 * added as a combo item too, so indexes match. Each line is split at commas into name and address;
 * one whose trimmed text starts with "-" becomes an unnumbered separator shown as "-name", others
 * stations shown as "number-name". Own stations follow under a group title, numbering on from the
 * built-in ones. Index lookups check the table's bounds, so -1 or an out-of-range index gives
 * null.
 */
#include "model/station_directory.h"

#include <algorithm>
#include <cstring>

#include "common/ids.h"
#include "common/text.h"
#include "model/settings.h"
#include "platform/platform.h"

namespace model {
namespace {

constexpr const char* kEndOfDirectory = "fin";
// Made like the built-in group titles, so it shows and is skipped as they are.
constexpr const char* kOwnStationsTitle = " ---------------Mes stations---------------";

// Field n (0-based) of a line split at its commas; a field that does not exist is empty.
std::string Field(const std::string& line, int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = line.find(',', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    // With no later comma the length npos - start overruns, so substr keeps the rest: Field("a,b",
    // 1) gives "b".
    return line.substr(start, line.find(',', start) - start);
}

bool IsSeparator(const std::string& line) { return common::TrimSpaces(line).starts_with('-'); }

void AddEntry(const StationEntry& entry, const std::string& shown) {
    StationTable.push_back(entry);
    platform::TheGui().AddItem(common::ControlId::StationCombo, shown);
}

void AddSeparator(const StationEntry& entry) { AddEntry(entry, "-" + entry.Name); }

void AddStation(int number, const StationEntry& entry) {
    AddEntry(entry, std::to_string(number) + "-" + entry.Name);
}

int NumberedStations() {
    return static_cast<int>(std::ranges::count_if(
        StationTable, [](const StationEntry& entry) { return !IsSeparator(entry.Name); }));
}

}  // namespace

std::vector<StationEntry> StationTable;

void ResetStationDirectory() { StationTable.clear(); }

void FillStationDirectoryFrom(const char* const* lines) {
    int station_number = 0;
    // Only the "fin" sentinel stops the walk, so every list must end with it.
    for (const char* const* cursor = lines; std::strcmp(*cursor, kEndOfDirectory) != 0; ++cursor) {
        const std::string line = *cursor;
        const StationEntry entry{Field(line, 0), Field(line, 1)};
        if (IsSeparator(line)) {
            AddSeparator(entry);
        } else {
            AddStation(++station_number, entry);
        }
    }
}

void FillStationDirectory() { FillStationDirectoryFrom(BuiltInStationLines); }

void AddOwnStations(const std::vector<StationEntry>& stations) {
    if (stations.empty()) return;
    // Separators take no number, so 40 built-in stations with 3 separators start own stations at
    // 41.
    int station_number = NumberedStations();
    AddSeparator({kOwnStationsTitle, ""});
    for (StationEntry station : stations) {
        station.Own = true;
        AddStation(++station_number, station);
    }
}

void SelectSavedStation() {
    const int index = Settings.SavedStationIndex;
    platform::TheGui().SetControlState(common::ControlId::StationCombo,
                                       StationAt(index) ? index : -1);
}

const StationEntry* StationAt(int index) {
    if (index < 0 || index >= static_cast<int>(StationTable.size())) return nullptr;
    return &StationTable[static_cast<std::size_t>(index)];
}

const StationEntry* SelectedStation() {
    return StationAt(platform::TheGui().ControlState(common::ControlId::StationCombo));
}

}  // namespace model
