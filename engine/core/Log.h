#pragma once

#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, None = 4 };

// printf-style diagnostics. Lines at or above the log level go to standard
// error and, when one is set, to the log file, each line of a message with
// the level's tag; blank lines (an empty message, a trailing line break) are
// left out. Safe to call from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logAt(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

void setLogLevel(LogLevel level);
LogLevel getLogLevel();
// Parses "debug", "info", "warning", "error", "none"; false for anything else.
bool parseLogLevel(const std::string& text, LogLevel* level);

// Appends every written line to `path` as well; an empty path closes the file.
// Returns false (and keeps logging to standard error) when it cannot be opened.
bool setLogFile(const std::string& path);

// Records every line logged while it lives, whatever the log level, so that a
// test can assert on the diagnostics of the code it runs. Captures nest.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    std::vector<std::string> texts() const;
    // Whether some line from index `from` on (a size() taken earlier)
    // contains `fragment`.
    bool contains(const std::string& fragment, std::size_t from = 0) const;
    // How many lines have been recorded.
    std::size_t size() const;
    // How many lines are exactly `text`.
    std::size_t count(const std::string& text) const;
    void clear();

private:
    friend void appendToCaptures(LogLevel, const std::string&);
    std::vector<Line> lines_;
};

}  // namespace engine
