#pragma once
// A folder under $TMPDIR (or /tmp) for one benchmark's files, removed with
// everything in it. Benchmarks do not link the test library, hence their own.

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

class TemporaryFolder {
public:
    TemporaryFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/ebrin-bench-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr) std::abort();
        path_ = buffer.data();
    }
    ~TemporaryFolder() { ::nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    static int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

    std::string path_;
};

}  // namespace bench
