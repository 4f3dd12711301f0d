#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::media {

// The file, in the program's working folder.
inline constexpr const char* kLoudnessFileName = "loudness.tsv";

// The gain each station last had, by its address, so that its next play starts at that gain.
// Its file holds one station a line: the address, a tab, the gain in dB with one decimal, and
// a line feed, the station remembered longest ago first. Remembering a station makes it the
// newest; past kMostAddresses, the oldest is forgotten. Reading a file is remembering its lines
// in their order, so of two lines with one address the later counts.
//
// The file is hostile: only its first kMostBytes are read, and a line is skipped unless it has
// exactly one tab, an address of 1 to kLongestAddress bytes without CR or LF, and a finite gain
// that is all of the text after the tab (a CR before the line feed is dropped). Gains are
// clamped to ±kMostGainDb. Not thread-safe: the GUI thread's.
class LoudnessMemory {
 public:
    static constexpr std::size_t kMostBytes = 1 << 20;
    static constexpr std::size_t kMostAddresses = 1000;
    static constexpr std::size_t kLongestAddress = 1024;
    static constexpr float kMostGainDb = 12.0f;

    // Forgets everything, then reads the file at `path`. A missing file is an empty memory;
    // false when the file is there but is no regular file or cannot be read.
    bool Load(const std::string& path);
    // Forgets everything, then reads the file's text.
    void Read(std::string_view text);
    // The gain of a station never remembered is nullopt.
    std::optional<float> GainOf(const std::string& address) const;
    // Ignored for an address the file could not hold and for a gain that is not finite.
    void Remember(const std::string& address, float gain_db);
    std::size_t Size() const { return by_address_.size(); }
    // What Save writes; never more than kMostBytes, so a saved memory reads back whole.
    std::string Text() const;
    // Replaces the file at `path` whole: a crash or a full disk leaves either the old file or
    // the new one. False, with the old file left as it was, when it cannot.
    bool Save(const std::string& path) const;

 private:
    struct Remembered {
        float gain_db;
        std::uint64_t turn;  // when it was remembered; the larger, the newer
    };

    void Forget();

    std::unordered_map<std::string, Remembered> by_address_;
    std::map<std::uint64_t, std::string> by_turn_;  // oldest first
    std::uint64_t next_turn_ = 0;
};

}  // namespace platform::media
