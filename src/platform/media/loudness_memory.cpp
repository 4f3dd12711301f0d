#include "platform/media/loudness_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/bounded_read.h"

namespace platform::media {

namespace {

using Memory = LoudnessMemory;

// "-12.0": the longest gain written.
constexpr std::size_t kLongestGainText = 5;
static_assert(Memory::kMostAddresses * (Memory::kLongestAddress + 1 + kLongestGainText + 1) <=
                  Memory::kMostBytes,
              "a full memory must fit in what a load reads");

constexpr mode_t kFileMode = 0644;

bool IsStorable(std::string_view address) {
    return !address.empty() && address.size() <= Memory::kLongestAddress &&
           address.find_first_of("\t\r\n") == std::string_view::npos;
}

std::optional<float> ParseGain(std::string_view text) {
    float gain = 0.0f;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, gain);
    if (error != std::errc() || stop != end || !std::isfinite(gain)) return std::nullopt;
    return gain;
}

// The text up to the end of its last line that ends within the bound: the first part of a line
// cut there would read as a shorter address.
std::string_view WithinBound(std::string_view text) {
    if (text.size() <= Memory::kMostBytes) return text;
    const std::size_t last_feed = text.rfind('\n', Memory::kMostBytes - 1);
    return last_feed == std::string_view::npos ? std::string_view() : text.substr(0, last_feed + 1);
}

// Opened without blocking, and kept only when it is a regular file: a FIFO would hold the
// program up, a device would never end. The descriptor; -1 with errno set.
int OpenRegularFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
    close(fd);
    errno = EINVAL;
    return -1;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void LoudnessMemory::Forget() {
    by_address_.clear();
    by_turn_.clear();
    next_turn_ = 0;
}

bool LoudnessMemory::Load(const std::string& path) {
    Forget();
    const int fd = OpenRegularFile(path);
    if (fd < 0) return errno == ENOENT;
    // One byte more than a load reads, so that WithinBound sees the file goes on.
    const std::optional<std::string> text = common::ReadAtMost(fd, Memory::kMostBytes + 1);
    close(fd);
    if (!text) return false;
    Read(*text);
    return true;
}

void LoudnessMemory::Read(std::string_view text) {
    Forget();
    text = WithinBound(text);
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos)
            continue;
        const std::string_view address = line.substr(0, tab);
        const std::optional<float> gain = ParseGain(line.substr(tab + 1));
        if (gain && IsStorable(address)) Remember(std::string(address), *gain);
    }
}

std::optional<float> LoudnessMemory::GainOf(const std::string& address) const {
    const auto found = by_address_.find(address);
    if (found == by_address_.end()) return std::nullopt;
    return found->second.gain_db;
}

void LoudnessMemory::Remember(const std::string& address, float gain_db) {
    if (!IsStorable(address) || !std::isfinite(gain_db)) return;
    const auto [entry, added] = by_address_.try_emplace(address);
    if (!added) by_turn_.erase(entry->second.turn);
    entry->second = {std::clamp(gain_db, -kMostGainDb, kMostGainDb), next_turn_};
    by_turn_.emplace(next_turn_++, address);
    if (by_address_.size() > kMostAddresses) {
        const auto oldest = by_turn_.begin();
        by_address_.erase(oldest->second);
        by_turn_.erase(oldest);
    }
}

std::string LoudnessMemory::Text() const {
    std::string text;
    for (const auto& [turn, address] : by_turn_) {
        // Adding zero turns a gain that rounds to -0.0 into 0.0.
        const float shown = std::round(by_address_.at(address).gain_db * 10.0f) / 10.0f + 0.0f;
        char number[16];
        const auto written =
            std::to_chars(number, number + sizeof number, shown, std::chars_format::fixed, 1);
        text.append(address).append(1, '\t').append(number, written.ptr).append(1, '\n');
    }
    return text;
}

// A new file in the same folder, on the disk before it takes the old one's name.
bool LoudnessMemory::Save(const std::string& path) const {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = fchmod(fd, kFileMode) == 0 && WriteAll(fd, Text()) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}

}  // namespace platform::media
