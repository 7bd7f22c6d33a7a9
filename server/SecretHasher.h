// Readers are known by a keyed hash of their per-install secret, so that a
// copy of the database (or of a backup) does not hand out anyone's key.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ebrin::server {

class SecretHasher {
public:
    static constexpr std::size_t kKeyBytes = 32;

    explicit SecretHasher(std::string key);

    // HMAC-SHA-256 of the secret: 32 raw bytes.
    std::string hash(std::string_view secret) const;

    // kKeyBytes from the operating system's generator.
    static std::string generateKey();

    // The key kept in a file as hex; a missing file is created (readable by
    // its owner only) with a new key. Throws std::runtime_error when the file
    // cannot be read, written or holds no valid key.
    static std::string loadOrCreateKeyFile(const std::filesystem::path& file);

private:
    std::string key_;
};

std::string toHex(std::string_view bytes);

}  // namespace ebrin::server
