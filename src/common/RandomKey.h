#pragma once
// Unguessable one-off keys from the operating system's generator. Any thread.

#include <string>

namespace ebrin {

// 128 random bits in lower-case hexadecimal (32 characters); empty when the
// generator cannot be read.
std::string randomKey();

}  // namespace ebrin
