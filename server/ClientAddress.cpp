/*
 * Reduces address text to one canonical spelling, widens IPv6 addresses to their network, and
 * chooses which address stands for a request's client. clientAddress() compares peers with the
 * trusted list as plain strings, so both sides must already share one spelling.
 */
#include "server/ClientAddress.h"

#include "server/Text.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace ebrin::server {

std::string canonicalAddress(std::string_view text) {
    text = trimSpaces(text);
    // Strips the brackets that surround IPv6 addresses in URLs, because inet_pton() rejects them.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
    }
    const std::string address(text);
    char out[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        return inet_ntop(AF_INET, &v4, out, sizeof out);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) {
        return {};
    }
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(v6.s6_addr, kMapped, sizeof kMapped) == 0) {
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        return inet_ntop(AF_INET, &v4, out, sizeof out);
    }
    return inet_ntop(AF_INET6, &v6, out, sizeof out);
}

std::string addressGroup(const std::string& address) {
    in6_addr v6{};
    if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &v6) != 1) {
        return address;
    }
    // Clears the low 8 of the 16 bytes, so addresses that differ only there give the same text.
    std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
    char out[INET6_ADDRSTRLEN] = {};
    return std::string(inet_ntop(AF_INET6, &v6, out, sizeof out)) + "/64";
}

std::string clientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trusted) {
    if (forwardedFor.empty() || std::find(trusted.begin(), trusted.end(), peer) == trusted.end()) {
        return peer;
    }
    // Without a comma the whole header is the entry. If the last entry does not parse, the peer is
    // used and earlier entries are not tried.
    const auto comma = forwardedFor.rfind(',');
    const std::string last = canonicalAddress(comma == std::string_view::npos ? forwardedFor
                                                                              : forwardedFor.substr(comma + 1));
    return last.empty() ? peer : last;
}

}  // namespace ebrin::server
