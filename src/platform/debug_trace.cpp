#include "platform/debug_trace.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace platform {
namespace {

constexpr const char* kPrefix = "vexa-radio: ";
// Addresses and playlist entries come from servers and may be of any length; a line stays well
// under PIPE_BUF, so that even a pipe takes it in one piece.
constexpr std::size_t kLongestText = 1024;

// The local time of day to the millisecond, to set the trace beside a server's log.
std::string TimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03ld ", local.tm_hour, local.tm_min,
                  local.tm_sec, now.tv_nsec / 1000000);
    return text;
}

// A server's text could otherwise forge lines of its own or drive the terminal.
void KeepOnOneLine(std::string& text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.size() > kLongestText) text.replace(kLongestText, std::string::npos, "[...]");
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
}

void WriteWhole(const std::string& line) {
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

bool DebugTraceOn() {
    static const bool on = [] {
        const char* value = std::getenv("VEXA_RADIO_DEBUG");
        return value && std::strcmp(value, "1") == 0;
    }();
    return on;
}

void DebugTrace(const char* format, ...) {
    if (!DebugTraceOn()) return;
    va_list args;
    va_start(args, format);
    va_list measuring;
    va_copy(measuring, args);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    KeepOnOneLine(text);
    WriteWhole(kPrefix + TimeOfDay() + text + '\n');
}

}  // namespace platform
