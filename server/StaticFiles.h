// The files of one folder, answered under "/static/" (the lineup icons):
// GET and HEAD, one byte range at most, never a file outside the folder.
// Safe from every request thread at once.
#pragma once

#include "server/HttpMessage.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ebrin::server {

struct ByteRange {
    std::size_t first;
    std::size_t last;  // inclusive
};

struct RangeRequest {
    enum class Kind { Whole, Part, Unsatisfiable } kind = Kind::Whole;
    ByteRange part{0, 0};
};

// What to send of a file of `size` bytes for a Range header: ranges that
// overlap or touch are merged, so no byte is sent twice; ranges that stay
// apart, more than 16 of them, or a header not understood get the whole
// file once (a server may ignore Range), ranges all past the end none.
RangeRequest chooseRange(std::string_view header, std::size_t size);

class StaticFiles {
public:
    static constexpr std::string_view kPrefix = "/static/";

    // A folder that does not exist serves nothing (every file answers 404).
    explicit StaticFiles(const std::filesystem::path& folder);

    void serve(const HttpRequest& request, HttpResponse& response) const;

private:
    std::optional<std::filesystem::path> resolve(std::string_view relative) const;

    std::filesystem::path root_;
};

}  // namespace ebrin::server
