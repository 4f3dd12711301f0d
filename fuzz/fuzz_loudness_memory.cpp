// Any bytes as loudness.tsv: the reader ends, keeps at most the addresses allowed, each with a
// gain in bounds, and what it would save reads back as the same memory.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/media/loudness_memory.h"

namespace {

using platform::media::LoudnessMemory;

// Each line of a saved memory: an address the file can hold, a tab, and its gain in bounds.
bool IsFitLine(const LoudnessMemory& memory, std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos) return false;
    const std::string address(line.substr(0, tab));
    if (address.size() > LoudnessMemory::kLongestAddress ||
        address.find_first_of("\t\r\n") != std::string::npos)
        return false;
    const std::optional<float> gain = memory.GainOf(address);
    return gain && std::isfinite(*gain) && std::abs(*gain) <= LoudnessMemory::kMostGainDb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoudnessMemory memory;
    memory.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (memory.Size() > LoudnessMemory::kMostAddresses) std::abort();
    const std::string text = memory.Text();
    if (text.size() > LoudnessMemory::kMostBytes) std::abort();
    std::size_t lines = 0;
    for (std::string_view rest = text; !rest.empty(); ++lines) {
        const std::size_t feed = rest.find('\n');
        if (feed == std::string_view::npos || !IsFitLine(memory, rest.substr(0, feed)))
            std::abort();
        rest.remove_prefix(feed + 1);
    }
    if (lines != memory.Size()) std::abort();
    LoudnessMemory again;
    again.Read(text);
    if (again.Size() != memory.Size() || again.Text() != text) std::abort();
    return 0;
}
