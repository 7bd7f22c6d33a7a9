#pragma once
// What the platform's sound libraries print on their own. SDL opens ALSA
// (or PulseAudio, JACK…) on Linux, and they write their complaints straight
// to standard error: nine lines of ALSA's on a machine without a sound card,
// before the engine's own warning says the same in one. While a catch lives,
// standard error goes to a file of its own; when it ends, the engine's own
// log lines written meanwhile (from any thread) go on to standard error as
// they were, and the library's lines are kept for one summary and the debug
// log. One catch at a time, on whichever thread opens the device (standard
// error is the whole process's meanwhile). Linux desktops only: elsewhere
// nothing is caught.

#include <cstdio>
#include <string>
#include <vector>

namespace engine {

class SoundLibraryMessages {
public:
    SoundLibraryMessages();
    // Ends the catch if stop() has not.
    ~SoundLibraryMessages();
    SoundLibraryMessages(const SoundLibraryMessages&) = delete;
    SoundLibraryMessages& operator=(const SoundLibraryMessages&) = delete;

    // Ends the catch: standard error is itself again.
    void stop();
    // The library's lines caught (after stop).
    const std::vector<std::string>& messages() const { return messages_; }
    // "" when none was caught, else "the sound library printed N lines
    // (the first: …)", to end a warning with.
    std::string summary() const;

private:
    int saved_ = -1;            // the real standard error while caught
    std::FILE* file_ = nullptr;  // where it goes meanwhile
    std::vector<std::string> messages_;
};

}  // namespace engine
