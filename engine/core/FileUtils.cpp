/*
 * Resolves file names against an ordered list of folders, reads whole files into memory and
 * replaces files through a temporary sibling. Existence checks, stamps and reads all resolve the
 * name through fullPathForFilename, so they agree on which file a name means; writing takes its
 * path as given and does not consult the list. One lazily created object holds the search list and
 * the writable folder. Failures come back as empty or false results, with a log line where the
 * system refuses an open, a read, a write or a new folder.
 */
#include "engine/core/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

FileUtils* FileUtils::instance_ = nullptr;

FileUtils* FileUtils::getInstance() {
    if (!instance_) instance_ = new FileUtils();
    return instance_;
}

// Clearing the pointer lets a later getInstance build a fresh object, with no search paths and no
// writable path set.
void FileUtils::destroyInstance() {
    delete instance_;
    instance_ = nullptr;
}

namespace {

// stat follows symbolic links, so a link to a regular file counts, while a folder of that name
// does not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "data" and "a.png" give "data/a.png", and so does "data/"; an empty folder leaves the name
// relative to the working directory.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), path);
    } else {
        searchPaths_.push_back(path);
    }
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (filename.front() == '/') return isRegularFile(filename) ? filename : "";
    // The first folder that has the file wins, so a path added in front overrides files of the
    // same name further on. Nothing is cached: a changed list takes effect at the next call.
    for (const std::string& folder : searchPaths_) {
        const std::string candidate = joinPath(folder, filename);
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }

std::optional<FileStamp> FileUtils::getFileStamp(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    struct stat st {};
    // The file can vanish between the lookup and this second stat, so either failure gives no
    // stamp.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    // Seconds and nanoseconds fold into one integer: 2 s and 5 ns become 2000000005. The cast
    // comes before the multiplication so that it is done in 64 bits.
    const std::int64_t modified =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return FileStamp{path, static_cast<std::uint64_t>(st.st_size), modified};
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) return Data();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        logError("FileUtils: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return Data();
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. It has to
    // be asked before fclose, which ends the stream; after an error the bytes read so far are
    // dropped.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        logError("FileUtils: cannot read %s", path.c_str());
        return Data();
    }
    return Data(std::move(bytes));
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    return getDataFromFile(filename).toString();
}

bool FileUtils::writeDataToFile(const std::string& data, const std::string& path) const {
    // The temporary file sits in the target's own folder, so the rename stays within one file
    // system and replaces the old file in one step.
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        logError("FileUtils: cannot write %s: %s", temporary.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose writes out what is still buffered, so a full disk may show up only here. It runs
    // before the test below so that the stream is closed even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        logError("FileUtils: cannot write %s", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void FileUtils::setWritablePath(const std::string& path) { writablePath_ = path; }

std::string FileUtils::getWritablePath() const {
    return writablePath_.empty() ? defaultWritablePath() : writablePath_;
}

std::string FileUtils::defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as if the variable were unset.
    if (xdg && xdg[0] == '/') return joinPath(xdg, "ebrin");
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return joinPath(joinPath(home, ".local/share"), "ebrin");
    return "ebrin-data";
}

bool FileUtils::ensureWritablePath() const { return makeDirectories(getWritablePath(), 0700); }

bool makeDirectories(const std::string& path, unsigned int mode) {
    if (path.empty()) return false;
    std::string partial;
    std::size_t start = 0;
    // Each pass makes the prefix up to the next slash: "/a/b" gives "", "/a" and "/a/b", then
    // start is 5, past the length of 4, and the loop ends.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        start = slash + 1;
        if (partial.empty()) continue;  // the root
        // An existing component is accepted and keeps its own permissions. EEXIST is also reported
        // for a plain file, which is why the stat at the end checks that the result is a folder.
        if (::mkdir(partial.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            logError("cannot create folder %s: %s", partial.c_str(), std::strerror(errno));
            return false;
        }
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace engine
