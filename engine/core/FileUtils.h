#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The bytes of a whole file.
class Data {
public:
    Data() = default;
    explicit Data(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)), null_(false) {}

    // True when nothing was read (the file is missing or unreadable); an
    // empty file gives an empty, non-null Data.
    bool isNull() const { return null_; }
    const unsigned char* getBytes() const { return bytes_.data(); }
    std::size_t getSize() const { return bytes_.size(); }
    const std::vector<unsigned char>& bytes() const { return bytes_; }
    std::string toString() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    std::vector<unsigned char> bytes_;
    bool null_ = true;
};

// What tells one version of a file from another without reading it.
struct FileStamp {
    std::string fullPath;
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp& other) const {
        return fullPath == other.fullPath && size == other.size && modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

// Finds and reads files. A relative name is looked up in each search path in
// order (the package root is one); an absolute name is taken as it is.
class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    // Appends, or puts first when `front` is true.
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The full path of the first match, or an empty string.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    // The stamp of the file found for `filename`; none when it is not found
    // or the storage cannot tell (a caller then reads the file again).
    std::optional<FileStamp> getFileStamp(const std::string& filename) const;
    Data getDataFromFile(const std::string& filename) const;
    // The file's text; empty when it cannot be read.
    std::string getStringFromFile(const std::string& filename) const;
    // Writes `data` to an absolute path (through a temporary file, so a crash
    // never leaves half a file). Returns false on failure.
    bool writeDataToFile(const std::string& data, const std::string& path) const;

    // The folder for the program's own data (the settings store lives
    // there). The shell sets it from --data-dir; the default is
    // $XDG_DATA_HOME/ebrin, or ~/.local/share/ebrin.
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;
    // Creates the writable folder (private to the user) if it is missing.
    bool ensureWritablePath() const;
    static std::string defaultWritablePath();

private:
    FileUtils() = default;
    static FileUtils* instance_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

// Creates `path` and its missing parents with `mode`; false when a component
// cannot be made or is not a folder.
bool makeDirectories(const std::string& path, unsigned int mode);

}  // namespace engine
