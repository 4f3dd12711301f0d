#pragma once

#include <string>
#include <vector>

namespace model {

struct StationEntry {
    std::string Name;
    std::string Url;
    // One of the listener's own, from stations.tsv.
    bool Own = false;
};

// Indexed like the items of the station combo box, separators included.
extern std::vector<StationEntry> StationTable;

// The directory built into the program: "name,address" lines, ended by the line "fin". Generated
// from data/stations.tsv at build time.
extern const char* const BuiltInStationLines[];

void ResetStationDirectory();
// Fills StationTable and the combo box from the built-in lines, numbering the stations 1, 2, ...
// while separators take no number. Nothing is selected afterwards.
void FillStationDirectory();
// The same from other lines, which must end with "fin".
void FillStationDirectoryFrom(const char* const* lines);
// Adds the listener's own stations after what the directory holds, under one group title,
// numbered on from its last station; nothing at all when there are none. Called once, after
// the directory is filled: the items before keep their indexes.
void AddOwnStations(const std::vector<StationEntry>& stations);
// Selects the stored station's item when it is one of the directory's, none otherwise, without
// raising a control event.
void SelectSavedStation();
// The entry of that item of the directory, null when there is none.
const StationEntry* StationAt(int index);
// The entry of the item selected in the station list, null when no item is selected.
const StationEntry* SelectedStation();

}  // namespace model
