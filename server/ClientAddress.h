// Who a request comes from, for the limits per client address: the peer of
// the connection, or, when that peer is a proxy the operator trusts, the
// address the proxy saw. Plain functions, safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ebrin::server {

// The canonical text of an IPv4 or IPv6 address (an IPv4 address mapped
// into IPv6 becomes IPv4); empty when the text is no address.
std::string canonicalAddress(std::string_view text);

// What one client is counted as: an IPv4 address, or the /64 network of an
// IPv6 address, since one subscriber is given a whole /64 to choose from.
std::string addressGroup(const std::string& address);

// The client of a request from `peer`: the last address of X-Forwarded-For
// (the one the trusted proxy appended) when the peer is one of `trusted`
// and the header holds an address; the peer otherwise.
std::string clientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trusted);

}  // namespace ebrin::server
