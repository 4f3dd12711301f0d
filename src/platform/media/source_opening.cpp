#include "platform/media/source_opening.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/debug_trace.h"
#include "platform/media/stream_playlist.h"

namespace platform::media {
namespace {

using Clock = std::chrono::steady_clock;

// A station's whole open: resolution, connection, headers, playlist, probe. FFmpeg's bytes
// budget for the open and its network timeout are in decoder.cpp.
constexpr auto kStationOpenTime = std::chrono::seconds(10);
constexpr std::size_t kPlaylistBytes = 16384;

OpenRules StationRules(const std::atomic<bool>* stop) {
    return {stop, Clock::now() + kStationOpenTime, true};
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() > prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// The playlist's first entry when it is a web address, else empty. An HLS playlist is a stream
// of its own and stays as it is.
std::string PlaylistEntry(const std::string& address, PlaylistKind kind, const OpenRules& rules) {
    std::string content_type;
    const std::string text = FetchText(address, kPlaylistBytes, rules, &content_type);
    if (text.find("#EXT-X-") != std::string::npos) return address;
    if (kind == PlaylistKind::None) kind = PlaylistKindOfContentType(content_type);
    if (kind == PlaylistKind::None) kind = PlaylistKindOfText(text);
    const std::string entry = FirstPlaylistEntry(kind, text, address);
    if (kind == PlaylistKind::None) {
        DebugTrace("%s is not a playlist either", address.c_str());
    } else if (entry.empty()) {
        DebugTrace("playlist %s names no stream", address.c_str());
    } else if (!IsWebAddress(entry)) {
        DebugTrace("playlist %s: entry %s refused: not http or https", address.c_str(),
                   entry.c_str());
    } else {
        DebugTrace("playlist %s: its first entry is %s", address.c_str(), entry.c_str());
        return entry;
    }
    return {};
}

std::optional<OpenedSource> Opened(std::unique_ptr<Decoder> decoder, const std::string& address,
                                   int length_ms = 0) {
    if (!decoder) return std::nullopt;
    return OpenedSource{std::move(decoder), address, length_ms};
}

}  // namespace

bool IsWebAddress(const std::string& address) {
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

std::optional<OpenedSource> OpenLocalFile(const std::string& path, const std::atomic<bool>* stop) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        DebugTrace("cannot open %s: %s", path.c_str(),
                   std::error_code(errno, std::generic_category()).message().c_str());
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        DebugTrace("refused %s: not a regular file", path.c_str());
        return std::nullopt;
    }
    std::unique_ptr<Decoder> decoder = Decoder::Open(path, OpenRules{.stop = stop});
    if (!decoder) return std::nullopt;
    return Opened(std::move(decoder), path, ScanLengthMs(path, info.st_size));
}

// 1. Only the web. 2. A playlist named by its address becomes its first entry. 3. The stream,
// probed within its budget. 4. Some stations hand out a playlist under an address that does not
// say so: what answered as something else than audio is read as one.
std::optional<OpenedSource> OpenStation(const std::string& address, const std::atomic<bool>* stop) {
    if (!IsWebAddress(address)) {
        DebugTrace("refused %s: not http or https", address.c_str());
        return std::nullopt;
    }
    const OpenRules rules = StationRules(stop);
    const PlaylistKind named = PlaylistKindOfAddress(address);
    const std::string stream =
        named == PlaylistKind::None ? address : PlaylistEntry(address, named, rules);
    if (stream.empty()) return std::nullopt;
    bool not_audio = false;
    if (auto decoder = Decoder::Open(stream, rules, &not_audio))
        return Opened(std::move(decoder), stream);
    if (!not_audio) return std::nullopt;
    DebugTrace("%s answered, but not with audio: reading it as a playlist", stream.c_str());
    const std::string entry = PlaylistEntry(stream, PlaylistKind::None, rules);
    if (entry == stream) DebugTrace("%s is an HLS playlist that did not play", stream.c_str());
    if (entry.empty() || entry == stream) return std::nullopt;
    return Opened(Decoder::Open(entry, rules), entry);
}

std::unique_ptr<Decoder> ReopenStream(const std::string& address, const std::atomic<bool>* stop) {
    return Decoder::Open(address, StationRules(stop));
}

}  // namespace platform::media
