/*
 * Points the process's standard error at a temporary file from construction until stop(), then
 * reads the file back and sorts its lines: those shaped like the engine's log are printed again,
 * the others go to messages_ for summary(). A null file_ means that no catch is running, so a
 * repeated stop(), or the destructor after it, does nothing.
 */
#include "engine/audio/SoundLibraryMessages.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <unistd.h>
#define ENGINE_CATCH_STDERR 1
#endif

namespace engine {

SoundLibraryMessages::SoundLibraryMessages() {
#if defined(ENGINE_CATCH_STDERR)
    file_ = std::tmpfile();
    if (file_ == nullptr) return;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(fileno(file_), STDERR_FILENO) < 0) {
        if (saved_ >= 0) close(saved_);
        saved_ = -1;
        std::fclose(file_);
        file_ = nullptr;
    }
#endif
}

SoundLibraryMessages::~SoundLibraryMessages() { stop(); }

void SoundLibraryMessages::stop() {
#if defined(ENGINE_CATCH_STDERR)
    if (file_ == nullptr) return;
    // Pushes out what stdio still buffers while the descriptor leads to the file; after the dup2
    // it would miss the sorting.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    // The duplicated descriptor shares file_'s offset, which the writes left at the end.
    std::rewind(file_);
    std::string text;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) text.append(chunk, n);
    std::fclose(file_);
    file_ = nullptr;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        // The engine's own lines ("[I] …") were meant for the reader's eyes.
        if (line.size() > 3 && line[0] == '[' && line[2] == ']') {
            std::fprintf(stderr, "%s\n", line.c_str());
        } else {
            messages_.push_back(line);
        }
    }
#endif
}

std::string SoundLibraryMessages::summary() const {
    if (messages_.empty()) return {};
    return "the sound library printed " + std::to_string(messages_.size()) +
           (messages_.size() == 1 ? " line" : " lines") + " (the first: " + messages_.front() + ")";
}

}  // namespace engine
