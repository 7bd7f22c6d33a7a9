/*
 * Keeps the server's hash key in a file and uses it to turn secrets into HMAC-SHA-256 values.
 * loadOrCreateKeyFile() yields the key that the constructor takes, and hash() then gives the same
 * result for the same secret. The key file has to live as long as the stored hashes: under another
 * key no secret matches its old hash.
 */
#include "server/SecretHasher.h"

#include "server/Text.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace ebrin::server {

SecretHasher::SecretHasher(std::string key) : key_(std::move(key)) {
    if (key_.size() < kKeyBytes) {
        throw std::runtime_error("the secret hash key must have at least 32 bytes");
    }
}

std::string SecretHasher::hash(std::string_view secret) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
             reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest, &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA-256 failed");
    }
    // The length is passed along because the raw digest may contain zero bytes.
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string SecretHasher::generateKey() {
    std::string key(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1) {
        throw std::runtime_error("the random generator failed to make a key");
    }
    return key;
}

std::string toHex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

namespace {

// An odd number of digits or a character that is not hex gives an empty string, which the caller's
// length check turns into an error.
std::string fromHex(std::string_view hex) {
    std::string out;
    if (hex.size() % 2 != 0) {
        return out;
    }
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigitValue(hex[i]);
        const int low = hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            return {};
        }
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

}  // namespace

std::string SecretHasher::loadOrCreateKeyFile(const std::filesystem::path& file) {
    const std::string where = "key file " + file.string();
    // O_EXCL makes the test for the file and its creation one step, so an existing key is never
    // overwritten. EEXIST is the normal case on later starts and falls through to reading.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string hex = toHex(generateKey()) + "\n";
        const bool written = ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size());
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            // A half-written key would stop every later start; without it the next one makes a new key.
            ::unlink(file.c_str());
            throw std::runtime_error("cannot write " + where);
        }
    } else if (errno != EEXIST) {
        throw std::runtime_error("cannot create " + where + ": " + std::strerror(errno));
    }
    // A key just made is read back as well, so both cases pass the same checks. The >> stops at
    // the newline; 32 bytes need at least 64 digits.
    std::ifstream in(file);
    std::string hex;
    if (!(in >> hex)) {
        throw std::runtime_error("cannot read " + where);
    }
    std::string key = fromHex(hex);
    if (key.size() < kKeyBytes) {
        throw std::runtime_error(where + " must hold at least 32 bytes as hex digits");
    }
    return key;
}

}  // namespace ebrin::server
