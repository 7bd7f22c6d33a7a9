/*
 * Answers GET and HEAD for the files below one folder, reading each file into memory and cutting
 * it to the byte range asked for. serve() has resolve() turn the request path into a real path
 * inside root_, then lets chooseRange() decide between the whole file, one part and a refusal.
 * root_ is set by the constructor and the methods are const, so requests share nothing that
 * changes.
 */
#include "server/StaticFiles.h"

#include "server/Text.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace ebrin::server {

namespace {

constexpr std::size_t kMostRanges = 16;

// The extension is compared in lower case, so "A.PNG" is a PNG too. An unknown one becomes plain
// bytes, and the nosniff header of serve() tells browsers not to guess further.
const char* typeOf(const std::filesystem::path& file) {
    static const std::vector<std::pair<std::string, const char*>> types{
        {".webp", "image/webp"}, {".png", "image/png"},   {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},   {".svg", "image/svg+xml"}, {".css", "text/css"}, {".js", "text/javascript"},
        {".json", "application/json"}, {".txt", "text/plain; charset=utf-8"}, {".html", "text/html; charset=utf-8"},
    };
    const std::string extension = lowerAscii(file.extension().string());
    for (const auto& [known, type] : types) {
        if (extension == known) {
            return type;
        }
    }
    return "application/octet-stream";
}

std::optional<std::size_t> number(std::string_view text) {
    const auto value = parseInteger(text, 0, std::int64_t{1} << 52);
    return value ? std::optional<std::size_t>(static_cast<std::size_t>(*value)) : std::nullopt;
}

}  // namespace

// With a size of 1000, "bytes=0-99,50-199" gives the part 0-199, "bytes=-100" gives 900-999 and
// "bytes=990-" gives 990-999. "bytes=0-9,50-59" leaves a gap and gets the whole file.
RangeRequest chooseRange(std::string_view header, std::size_t size) {
    RangeRequest whole;
    header = trimSpaces(header);
    if (header.substr(0, 6) != "bytes=") {
        return whole;
    }
    header.remove_prefix(6);
    std::vector<ByteRange> ranges;
    std::size_t asked = 0;
    while (true) {
        const auto comma = header.find(',');
        const std::string_view one = trimSpaces(header.substr(0, comma));
        // Each listed range counts, even one past the end that is dropped later.
        if (++asked > kMostRanges) {
            return whole;
        }
        const auto dash = one.find('-');
        if (dash == std::string_view::npos) {
            return whole;
        }
        const std::string_view from = one.substr(0, dash);
        const std::string_view to = one.substr(dash + 1);
        if (from.empty()) {
            const auto suffix = number(to);
            if (!suffix) {
                return whole;
            }
            // "-n" means the last n bytes, and more than the file holds is cut to its size. "-0"
            // and an empty file add no range; the size check also keeps size - 1 from wrapping.
            if (*suffix > 0 && size > 0) {
                ranges.push_back({size - std::min(*suffix, size), size - 1});
            }
        } else {
            const auto first = number(from);
            // An open end stands as the largest number and is cut to size - 1 below. A reversed
            // range such as "9-5" makes the whole header count as not understood.
            const auto last = to.empty() ? std::optional<std::size_t>(std::numeric_limits<std::size_t>::max())
                                         : number(to);
            if (!first || !last || *last < *first) {
                return whole;
            }
            if (*first < size) {
                ranges.push_back({*first, std::min(*last, size - 1)});
            }
        }
        if (comma == std::string_view::npos) {
            break;
        }
        header.remove_prefix(comma + 1);
    }
    // Any well-formed range on an empty file ends here too, since no first byte lies below 0.
    if (ranges.empty()) {
        return {RangeRequest::Kind::Unsatisfiable, {0, 0}};
    }
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
    ByteRange merged = ranges.front();
    for (const ByteRange& range : ranges) {
        // Sorting by first byte lets one pass find any gap. After 0-99 a range from 100 touches
        // and joins; one from 101 does not.
        if (range.first > merged.last + 1) {
            return whole;  // apart: more than one part
        }
        merged.last = std::max(merged.last, range.last);
    }
    // A range that covers every byte is answered as a plain 200, not as a part.
    if (merged.first == 0 && merged.last + 1 == size) {
        return whole;
    }
    return {RangeRequest::Kind::Part, merged};
}

StaticFiles::StaticFiles(const std::filesystem::path& folder) {
    std::error_code error;
    // The real path, links followed, is what resolve() compares with. An empty root_ marks a
    // folder that cannot be served.
    root_ = std::filesystem::canonical(folder, error);
    if (error || !std::filesystem::is_directory(root_)) {
        root_.clear();
    }
}

std::optional<std::filesystem::path> StaticFiles::resolve(std::string_view relative) const {
    if (root_.empty()) {
        return std::nullopt;
    }
    std::filesystem::path file = root_;
    while (!relative.empty()) {
        const auto slash = relative.find('/');
        const std::string_view segment = relative.substr(0, slash);
        if (segment == ".." || segment == ".") {
            return std::nullopt;
        }
        // Empty segments are skipped, so "a//b" is "a/b". Since the text is split at slashes, no
        // segment starts with one; /= would take such a segment for an absolute path and drop
        // root_.
        if (!segment.empty()) {
            file /= std::string(segment);
        }
        relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
    }
    // A link inside the folder must not lead out of it either.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(file, error);
    if (error || !std::filesystem::is_regular_file(real)) {
        return std::nullopt;
    }
    // The closing slash matters: without it "/srv/icons" would also match "/srv/icons-old/a.png".
    const std::string rootText = root_.string() + "/";
    if (real.string().compare(0, rootText.size(), rootText) != 0) {
        return std::nullopt;
    }
    return real;
}

void StaticFiles::serve(const HttpRequest& request, HttpResponse& response) const {
    if (request.method != "GET" && request.method != "HEAD") {
        response.status = 405;
        response.setHeader("Allow", "GET, HEAD");
        return;
    }
    // The path must begin with kPrefix; substr() throws when it is shorter than that.
    const auto file = resolve(std::string_view(request.path).substr(kPrefix.size()));
    std::ifstream in;
    if (file) {
        in.open(*file, std::ios::binary);
    }
    // A path that was refused, a missing file and one that cannot be opened all get the same 404.
    if (!in.is_open()) {
        response.status = 404;
        return;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    response.setHeader("Content-Type", typeOf(*file));
    response.setHeader("Cache-Control", "public, max-age=3600");
    response.setHeader("Accept-Ranges", "bytes");
    response.setHeader("X-Content-Type-Options", "nosniff");
    const auto range = request.header("Range");
    const RangeRequest chosen = range ? chooseRange(*range, bytes.size()) : RangeRequest();
    const std::string size = std::to_string(bytes.size());
    switch (chosen.kind) {
        case RangeRequest::Kind::Whole:
            response.status = 200;
            response.body = std::move(bytes);
            break;
        case RangeRequest::Kind::Part:
            response.status = 206;
            response.setHeader("Content-Range", "bytes " + std::to_string(chosen.part.first) + "-" +
                                                    std::to_string(chosen.part.last) + "/" + size);
            // last is inclusive, hence the + 1: bytes 0-99 are 100 bytes.
            response.body = bytes.substr(chosen.part.first, chosen.part.last - chosen.part.first + 1);
            break;
        case RangeRequest::Kind::Unsatisfiable:
            response.status = 416;
            // The size tells the client which ranges it could ask for instead.
            response.setHeader("Content-Range", "bytes */" + size);
            break;
    }
}

}  // namespace ebrin::server
