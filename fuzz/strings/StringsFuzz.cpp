// The URL, format and string helpers over any bytes: the input is cut at
// its first two NUL bytes into a text, a second text and a delimiter.
#include <cmath>
#include <cstring>
#include <utility>

#include "common/Exception.h"
#include "common/Format.h"
#include "common/StringUtil.h"
#include "common/Url.h"
#include "support/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ebrin;
    std::string rest = fuzz::text(data, size);
    const std::string whole = rest;
    const std::string s = fuzz::cutAtZero(rest);
    const std::string other = fuzz::cutAtZero(rest);
    const std::string& delimiter = rest;

    url::isHttpUrl(whole);
    // Every encoding decodes back to the bytes it was made from.
    const std::pair<std::string, std::string> roundTrips[] = {
        {url::encodePercent(whole), url::decodePercent(url::encodePercent(whole))},
        {url::encodeURL(whole), url::decodePercent(url::encodeURL(whole))},
        {url::encodeForm(whole), url::decodeForm(url::encodeForm(whole))},
    };
    for (const auto& [encoded, decoded] : roundTrips) {
        if (decoded != whole || encoded.empty() != whole.empty()) __builtin_trap();
    }
    try {
        url::decodePercent(whole);
        url::decodeForm(whole);
    } catch (const Exception&) {
        // a "%" before two bytes that are not hexadecimal digits
    }

    strlenUTF8(whole);
    toLower(whole);
    toUpper(whole);
    if (matchString(s, other) > std::min(s.size(), other.size())) __builtin_trap();
    startsWith(s, other);
    endsWith(s, other);
    split(s, other);
    splitSpace(whole);
    splitLine(whole);
    const std::string delimiters[] = {other, delimiter};
    internal::split(s, delimiters, 2);
    join(split(s, delimiter), other);

    format("%s|%s|%zu", s.c_str(), other.c_str(), s.size());
    format(whole);  // a text, never a format
    double number = 0;
    std::memcpy(&number, whole.data(), std::min(whole.size(), sizeof number));
    toString(number);
    toString(static_cast<float>(number));
    long long integer = 0;
    std::memcpy(&integer, whole.data(), std::min(whole.size(), sizeof integer));
    for (int radix : {10, 8, 16}) toString(integer, radix);
    return 0;
}
