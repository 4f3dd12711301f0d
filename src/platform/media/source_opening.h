#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/decoder.h"

namespace platform::media {

// A source opened and ready to decode.
struct OpenedSource {
    std::unique_ptr<Decoder> decoder;
    std::string address;  // what plays: a station's stream (after its playlist), or the file's path
    int length_ms = 0;    // a file's exact length; 0 for a station
};

// The one road from a path or an address to a decoder; every limit on it is in
// source_opening.cpp. All of these block the calling thread (never the GUI thread) until the
// source is open or refused; a stop ends them at once. Null when refused or unreachable.

// A local file: only a regular file (a link is followed; a FIFO, a device, a folder or a socket
// is refused before anything opens it), read only through FFmpeg's file protocol.
std::optional<OpenedSource> OpenLocalFile(const std::string& path, const std::atomic<bool>* stop);
// A station: an http or https address, or a .pls, .m3u or .asx playlist served there whose first
// entry is one; opened within 10 s in all, however slowly the server answers.
std::optional<OpenedSource> OpenStation(const std::string& address, const std::atomic<bool>* stop);
// The stream of a station that dropped, opened again within the same limits.
std::unique_ptr<Decoder> ReopenStream(const std::string& address, const std::atomic<bool>* stop);
// Whether the program may fetch an address: http:// or https://, in any case.
bool IsWebAddress(const std::string& address);

}  // namespace platform::media
