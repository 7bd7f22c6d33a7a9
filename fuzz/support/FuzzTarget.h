// What every fuzz target shares: the two entry points libFuzzer calls, the
// input as text, and an engine to run the readers in. One thread; each
// target's process runs one input after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace ebrin::fuzz {

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The text of `rest` up to its first NUL byte, which `rest` then starts after
// (it becomes empty when there is none): an input cut into several texts.
inline std::string cutAtZero(std::string& rest) {
    const std::size_t zero = rest.find('\0');
    std::string head = rest.substr(0, zero);
    rest = zero == std::string::npos ? std::string() : rest.substr(zero + 1);
    return head;
}

// The engine of the reader for the targets that need one, made on first use
// and kept for the process: a Director on the virtual clock with a 1136x640
// frame, no sound device, the tests' private fonts, the log silenced (set
// EBRIN_FUZZ_LOG=1 to see it), a temporary data folder with its settings
// store, and a package folder of the target's own that is searched before
// the small test novel (tests/fixtures/scene), so that a target replaces one
// document and finds every picture and text it names.
class Engine {
public:
    static Engine& get();

    const std::string& dataDir() const { return dataDir_; }
    const std::string& packageDir() const { return packageDir_; }

    // Writes `content` to `path` in the target's package ("common/xml/…").
    void writePackageFile(const std::string& path, const std::string& content) const;
    // The input as the package document at `path`, read by a core started afresh.
    void startWithDocument(const std::string& path, const std::uint8_t* data, std::size_t size) const {
        writePackageFile(path, text(data, size));
        restartCore();
    }
    // Runs `frames` frames: scheduled callbacks, actions, finished requests.
    void tick(int frames = 1) const;
    // Puts the core's singletons back to their first state, as a new start does.
    void restartCore() const;
    // Holds `object` until the process ends; released before the engine goes.
    void keep(engine::Ref* object) { kept_.emplace_back(object); }

    ~Engine();

private:
    Engine();

    std::vector<engine::RefPtr<engine::Ref>> kept_;
    std::string dataDir_;
    std::string packageDir_;
};

}  // namespace ebrin::fuzz
