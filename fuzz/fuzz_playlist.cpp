// Any text as a .pls, .m3u or .asx playlist, or as the content type a server announces: the
// parsers end, and the entry they find is made of the text and the playlist's address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/media/stream_playlist.h"

using platform::media::PlaylistKind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string address = "http://radio.example:8000/dir/list";
    platform::media::PlaylistKindOfText(text);
    platform::media::PlaylistKindOfContentType(text);
    platform::media::PlaylistKindOfAddress(text);
    for (PlaylistKind kind : {PlaylistKind::Pls, PlaylistKind::M3u, PlaylistKind::Asx}) {
        const std::string entry = platform::media::FirstPlaylistEntry(kind, text, address);
        if (entry.size() > text.size() + address.size()) std::abort();
    }
    return 0;
}
