#include "app/title_log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <string_view>

#include "audio/playback_controller.h"
#include "common/text.h"
#include "platform/platform.h"

namespace app {
namespace {

// As often as the desktop hears of a new title.
constexpr std::int64_t kLookEveryMs = 250;
// Of an earlier run's file, only its end is read back: the last titles written per station.
constexpr long kTailBytes = 64 * 1024;

struct TitleLogState {
    std::int64_t next_look_ms = 0;
    bool read_back = false;
    std::map<std::string, std::string> last_written;  // by station name
};
TitleLogState Log;
bool Keep = true;

// A station chooses its title and the listener its stations' names: neither may break the line
// into more fields or lines.
std::string OneField(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

// "date<TAB>station<TAB>title" lines; anything else is passed over.
void ReadBackLine(std::string_view line) {
    const std::size_t first = line.find('\t');
    if (first == std::string_view::npos) return;
    const std::size_t second = line.find('\t', first + 1);
    if (second == std::string_view::npos) return;
    Log.last_written[std::string(line.substr(first + 1, second - first - 1))] =
        std::string(line.substr(second + 1));
}

void ReadBackEarlierTitles() {
    Log.read_back = true;
    std::FILE* file = std::fopen(kTitlesFile, "rb");
    if (!file) return;
    std::string tail(kTailBytes, '\0');
    const bool whole = std::fseek(file, -kTailBytes, SEEK_END) != 0;
    if (whole) std::rewind(file);
    tail.resize(std::fread(tail.data(), 1, tail.size(), file));
    std::fclose(file);
    std::string_view rest(tail);
    // A tail cut in the middle of a line begins with a piece of one.
    if (!whole) rest.remove_prefix(std::min(rest.size(), rest.find('\n') + 1));
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        ReadBackLine(line);
        rest.remove_prefix(std::min(rest.size(), end + 1));
    }
}

void Write(const std::string& station, const std::string& title) {
    std::FILE* file = std::fopen(kTitlesFile, "ab");
    if (!file) return;
    const std::tm now = platform::TheSystem().LocalTime();
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &now);
    std::fprintf(file, "%s\t%s\t%s\n", when, station.c_str(), title.c_str());
    std::fclose(file);
}

}  // namespace

void KeepTitles(bool keep) { Keep = keep; }

void ResetTitleLog() { Log = TitleLogState{}; }

void KeepHeardTitle() {
    if (!Keep || audio::Playback.FileMode || !audio::Playback.IsPlaying) return;
    const std::int64_t now = platform::TheSystem().SteadyMs();
    if (now < Log.next_look_ms) return;
    Log.next_look_ms = now + kLookEveryMs;
    const std::string title =
        OneField(platform::TheAudioEngine().StreamTitle(audio::Playback.CurrentSound));
    if (title.empty()) return;
    if (!Log.read_back) ReadBackEarlierTitles();
    const std::string station = OneField(common::TrimSpaces(audio::Playback.StationName));
    std::string& last = Log.last_written[station];
    if (title == last) return;
    last = title;
    Write(station, title);
}

}  // namespace app
