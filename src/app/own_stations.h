#pragma once

namespace app {

// Adds the listener's own stations from "stations.tsv" in the working folder to the station
// directory, after the built-in ones; called once the directory is filled and before the stored
// choice is selected. A missing file adds nothing and says nothing. Each bad line is skipped and
// told on stderr with the file's path and the line's number; a file that cannot be opened or is
// no regular file (a FIFO, a device, a folder) is told and skipped. Reads at most one byte more
// than model::OwnStationLimits::kMostBytes.
void LoadOwnStations();

}  // namespace app
