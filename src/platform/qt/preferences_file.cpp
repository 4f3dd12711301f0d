#include "platform/qt/preferences_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace platform::qt {
namespace {

constexpr int kMostMinutes = 600;
// A bad value is quoted in full up to here: enough to recognise it, never a screenful.
constexpr qsizetype kLongestShown = 64;
constexpr std::string_view kSpaces = " \t\r\n\f\v";

// Where complaints about one file go.
struct Complaints {
    std::FILE* errors;
    std::string file;  // as shown, already on one line

    void Say(const std::string& text) const {
        std::fprintf(errors, "vexa-radio: %s: %s\n", file.c_str(), text.c_str());
    }
};

// The file's text could otherwise forge lines of its own or drive the terminal.
QString OnOneLine(QString text) {
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control) c = u'?';
    return text;
}

std::string Shown(const QString& value) {
    QString shown = value.left(kLongestShown);
    if (!shown.isEmpty() && shown.back().isHighSurrogate()) shown.chop(1);
    if (shown.size() < value.size()) shown += QStringLiteral("...");
    return OnOneLine(shown).toUtf8().toStdString();
}

enum class Found { kNothing, kText, kRejected };

// Up to one byte more than the largest file taken, enough to tell that it is too large. The
// file is opened without waiting, in case it turned into a FIFO since it was looked at.
bool ReadHead(const std::string& path, std::string& bytes) {
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) return false;
    bytes.assign(kLargestPreferencesFile + 1, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(file);
            errno = error;
            return false;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(file);
    bytes.resize(filled);
    return true;
}

// Text has no control bytes besides tabs and line ends; binary data, or text in UTF-16, has
// NULs, which QSettings would read on as keys and values.
bool HoldsControlBytes(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
    });
}

std::string CannotBeRead(const char* reason) {
    return std::string("cannot be read (") + reason + "); using the defaults";
}

// Looks at the file before QSettings does, which would wait for ever on a FIFO, read a file of
// any size whole and take binary bytes for keys.
Found Inspect(const std::string& path, const Complaints& complaints) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return Found::kNothing;
        complaints.Say(CannotBeRead(std::strerror(errno)));
        return Found::kRejected;
    }
    if (S_ISDIR(info.st_mode)) {
        complaints.Say("is a folder, not a file; using the defaults");
        return Found::kRejected;
    }
    if (!S_ISREG(info.st_mode)) {
        complaints.Say("is not a regular file; using the defaults");
        return Found::kRejected;
    }
    std::string bytes;
    if (info.st_size <= kLargestPreferencesFile && !ReadHead(path, bytes)) {
        complaints.Say(CannotBeRead(std::strerror(errno)));
        return Found::kRejected;
    }
    if (info.st_size > kLargestPreferencesFile ||
        bytes.size() > static_cast<std::size_t>(kLargestPreferencesFile)) {
        complaints.Say("is larger than " + std::to_string(kLargestPreferencesFile / 1024) +
                       " KiB, not read; using the defaults");
        return Found::kRejected;
    }
    if (HoldsControlBytes(bytes)) {
        complaints.Say("holds control bytes, not text; using the defaults");
        return Found::kRejected;
    }
    return Found::kText;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

std::optional<int> ParseMinutes(std::string_view text) {
    text = Trimmed(text);
    if (text.empty()) return std::nullopt;
    int minutes = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        minutes = minutes * 10 + (c - '0');
        // Giving up here keeps a number of any length from overflowing.
        if (minutes > kMostMinutes) return std::nullopt;
    }
    return minutes;
}

// Letters are compared in ASCII only: a Unicode case fold would take "yeſ" for "yes".
bool SameWord(std::string_view text, std::string_view word) {
    return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

std::optional<bool> ParseSwitch(std::string_view text) {
    static constexpr std::pair<std::string_view, bool> kWords[] = {
        {"true", true},   {"yes", true}, {"on", true},   {"1", true},
        {"false", false}, {"no", false}, {"off", false}, {"0", false},
    };
    text = Trimmed(text);
    for (const auto& [word, on] : kWords)
        if (SameWord(text, word)) return on;
    return std::nullopt;
}

std::string AsWritten(int value) { return std::to_string(value); }
std::string AsWritten(bool value) { return value ? "true" : "false"; }

// The value of `key` as the listener wrote it, near enough: QSettings splits text at unquoted
// commas and decodes its own @Type(...) notation into other types.
QString Written(const QSettings& settings, const char* key) {
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
    return value.toString();
}

// The value of `key`, or `fallback` when the file has none or a bad one; `wanted` tells the
// listener what a good one is.
template <typename T>
T ReadKey(const QSettings& settings, const char* key, T fallback,
          std::optional<T> (*parse)(std::string_view), const char* wanted,
          const Complaints& complaints) {
    if (!settings.contains(key)) return fallback;
    const QString written = Written(settings, key);
    if (const std::optional<T> value = parse(written.toUtf8().toStdString())) return *value;
    complaints.Say(std::string(key) + " is \"" + Shown(written) + "\", not " + wanted + "; using " +
                   AsWritten(fallback));
    return fallback;
}

Preferences ReadKeys(const QString& file, const Complaints& complaints) {
    Preferences preferences;
    const QSettings settings(file, QSettings::IniFormat);
    if (settings.status() == QSettings::AccessError) {
        complaints.Say(CannotBeRead("access denied"));
        return preferences;
    }
    if (settings.status() == QSettings::FormatError) {
        complaints.Say("is not an INI file; using the defaults");
        return preferences;
    }
    constexpr const char* kSwitchWords = "true/false, yes/no, on/off or 1/0";
    preferences.timeshift_minutes =
        ReadKey(settings, kTimeshiftMinutesKey, preferences.timeshift_minutes, ParseMinutes,
                "a number of minutes from 0 to 600", complaints);
    preferences.level_stations = ReadKey(settings, kLevelStationsKey, preferences.level_stations,
                                         ParseSwitch, kSwitchWords, complaints);
    preferences.keep_titles = ReadKey(settings, kKeepTitlesKey, preferences.keep_titles,
                                      ParseSwitch, kSwitchWords, complaints);
    return preferences;
}

}  // namespace

Preferences ReadPreferences(const std::string& path, std::FILE* errors) {
    const QString file = QFile::decodeName(path.c_str());
    const Complaints complaints{errors, OnOneLine(file).toUtf8().toStdString()};
    switch (Inspect(path, complaints)) {
        case Found::kNothing:
        case Found::kRejected:
            return Preferences{};
        case Found::kText:
            break;
    }
    return ReadKeys(file, complaints);
}

}  // namespace platform::qt
