/*
 * Formats printf-style messages, records them in the live captures and then writes those that pass
 * the log level to standard error, or the system log on Android, and to an optional file. The
 * logging functions all go through write, which formats first and then takes the one mutex that
 * guards the level, the file and the captures. Captures receive the whole message before the level
 * is tested, while the outputs get it split into trimmed lines. The mutex is not recursive, so
 * code that holds it must not log.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace engine {

// Declared ahead of the unnamed namespace because write calls it, and kept outside that namespace
// so that it matches the friend declaration that opens LogCapture::lines_ to it.
void appendToCaptures(LogLevel level, const std::string& text);

namespace {

struct LogState {
    std::mutex mutex;
    LogLevel level = LogLevel::Info;
    std::FILE* file = nullptr;
    // Not owned: each capture adds itself when constructed and takes itself out when destroyed.
    std::vector<LogCapture*> captures;
};

LogState& state() {
    // Never destroyed: worker threads may still log while the process exits.
    static LogState* s = new LogState();
    return *s;
}

const char* levelTag(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warning: return "W";
        case LogLevel::Error: return "E";
        // A message logged at None passes every threshold, since 4 is the highest level, and is
        // tagged "?".
        case LogLevel::None: break;
    }
    return "?";
}

std::string formatV(const char* format, va_list args) {
    char small[512];
    // A va_list can be walked only once, so the first pass uses a copy and leaves args for the
    // second.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // A negative result means the formatting failed; the raw format text is better than losing the
    // message.
    if (n < 0) return format;
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    // vsnprintf returns the full length even when it cuts the text: a 600-character message gives
    // n = 600, so 601 bytes are reserved for the text and its terminator, and the resize drops the
    // terminator.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// One written line per line of the text, blank ones left out: a message
// that is empty, or ends in a line break, puts no blank line on the terminal.
template <class Write>
void eachLine(const std::string& text, const Write& write) {
    // "a \r\n\nb" gives the lines "a" and "b": the space and carriage return are trimmed, and the
    // empty middle line is skipped. Leading spaces stay, so indentation survives.
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::size_t last = end;
        while (last > at && (text[last - 1] == '\r' || text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
        if (last > at) write(text.substr(at, last - at));
        at = end + 1;
    }
}

void write(LogLevel level, const char* format, va_list args) {
    // Done before the lock is taken, so that a long format does not hold up other threads.
    const std::string text = formatV(format, args);
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    appendToCaptures(level, text);
    // With the level at Warning (2), an Info message (1) stops here, after the captures have seen
    // it.
    if (level < s.level) return;
    eachLine(text, [&](const std::string& line) {
#if defined(__ANDROID__)
        // An application's standard error goes nowhere: the system log is where its lines are read.
        static constexpr int kPriorities[] = {ANDROID_LOG_DEBUG, ANDROID_LOG_INFO, ANDROID_LOG_WARN, ANDROID_LOG_ERROR};
        // The table has four entries, so None (4) is clamped to index 3 and goes out as an error.
        __android_log_write(kPriorities[std::min(static_cast<int>(level), 3)], "ebrin", line.c_str());
#else
        std::fprintf(stderr, "[%s] %s\n", levelTag(level), line.c_str());
#endif
        if (s.file) std::fprintf(s.file, "[%s] %s\n", levelTag(level), line.c_str());
    });
    // Flushed after each message, so that the last lines are in the file if the process dies next.
    if (s.file) std::fflush(s.file);
}

}  // namespace

// Called with the state's mutex held.
void appendToCaptures(LogLevel level, const std::string& text) {
    for (LogCapture* capture : state().captures) capture->lines_.push_back({level, text});
}

// A macro because va_start has to run in the variadic function itself; it relies on the last named
// parameter being called format.
#define ENGINE_LOG_BODY(level)        \
    va_list args;                     \
    va_start(args, format);           \
    write(level, format, args);       \
    va_end(args)

void log(const char* format, ...) { ENGINE_LOG_BODY(LogLevel::Info); }
void logAt(LogLevel level, const char* format, ...) { ENGINE_LOG_BODY(level); }
void logDebug(const char* format, ...) { ENGINE_LOG_BODY(LogLevel::Debug); }
void logWarning(const char* format, ...) { ENGINE_LOG_BODY(LogLevel::Warning); }
void logError(const char* format, ...) { ENGINE_LOG_BODY(LogLevel::Error); }

#undef ENGINE_LOG_BODY

void setLogLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().level = level;
}

LogLevel getLogLevel() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().level;
}

// The match is exact and case-sensitive. On failure *level is left alone, so a caller can set a
// default beforehand.
bool parseLogLevel(const std::string& text, LogLevel* level) {
    static const struct {
        const char* name;
        LogLevel level;
    } names[] = {{"debug", LogLevel::Debug},
                 {"info", LogLevel::Info},
                 {"warning", LogLevel::Warning},
                 {"error", LogLevel::Error},
                 {"none", LogLevel::None}};
    for (const auto& n : names) {
        if (text == n.name) {
            *level = n.level;
            return true;
        }
    }
    return false;
}

bool setLogFile(const std::string& path) {
    // Opened before the lock is taken, because the failure path calls logError, which locks the
    // same mutex. A failed open also leaves the current log file in use.
    std::FILE* opened = nullptr;
    if (!path.empty()) {
        opened = std::fopen(path.c_str(), "a");
        if (!opened) {
            logError("cannot open log file %s", path.c_str());
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(state().mutex);
    // Closing under the lock means that no thread is in the middle of writing to the old file.
    if (state().file) std::fclose(state().file);
    state().file = opened;
    return true;
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().captures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(state().mutex);
    // Removal is by pointer rather than from the back, so captures may end in any order.
    auto& captures = state().captures;
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return lines_;
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    // lines() returns a copy and has let go of the lock by the time the loop runs.
    for (const Line& line : lines()) out.push_back(line.text);
    return out;
}

bool LogCapture::contains(const std::string& fragment, std::size_t from) const {
    // Under the lock rather than on a copy: a script polls this every frame.
    std::lock_guard<std::mutex> lock(state().mutex);
    for (std::size_t i = from; i < lines_.size(); ++i)
        if (lines_[i].text.find(fragment) != std::string::npos) return true;
    return false;
}

std::size_t LogCapture::size() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return lines_.size();
}

// Compares whole messages as they were formatted, not the trimmed output lines: "done\n" is not
// counted as "done".
std::size_t LogCapture::count(const std::string& text) const {
    std::size_t n = 0;
    for (const Line& line : lines())
        if (line.text == text) ++n;
    return n;
}

// Indexes taken from size() before this call no longer fit the list.
void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(state().mutex);
    lines_.clear();
}

}  // namespace engine
