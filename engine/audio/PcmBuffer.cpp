/*
 * Stores growing PCM in fixed-size blocks under a lock, so that one thread can append while
 * another copies out.
 */
#include "engine/audio/PcmBuffer.h"

#include <algorithm>
#include <cstring>

namespace engine {

void PcmBuffer::append(const std::uint8_t* data, std::size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t size = size_.load(std::memory_order_relaxed);
  while (bytes > 0) {
    const std::size_t inBlock = size % kBlockBytes;
    // Adds a block only when the last one is exactly full, so bytes already stored never move.
    if (inBlock == 0 && size / kBlockBytes == blocks_.size()) {
      blocks_.push_back(std::make_unique<std::uint8_t[]>(kBlockBytes));
    }
    const std::size_t n = std::min(bytes, kBlockBytes - inBlock);
    std::memcpy(blocks_[size / kBlockBytes].get() + inBlock, data, n);
    data += n;
    bytes -= n;
    size += n;
  }
  size_.store(size, std::memory_order_release);
}

void PcmBuffer::finish(bool complete) {
  // Stored before finished_, so a reader that acquires finished_ as true also sees the right
  // result.
  complete_.store(complete, std::memory_order_release);
  finished_.store(true, std::memory_order_release);
}

std::size_t PcmBuffer::read(std::size_t offset, std::uint8_t* out, std::size_t bytes) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t size = size_.load(std::memory_order_relaxed);
  // Also keeps the subtraction below from wrapping. With 150 bytes stored, asking for 80 at offset
  // 100 copies 50.
  if (offset >= size) return 0;
  bytes = std::min(bytes, size - offset);
  std::size_t copied = 0;
  while (copied < bytes) {
    const std::size_t at = offset + copied;
    const std::size_t inBlock = at % kBlockBytes;
    const std::size_t n = std::min(bytes - copied, kBlockBytes - inBlock);
    std::memcpy(out + copied, blocks_[at / kBlockBytes].get() + inBlock, n);
    copied += n;
  }
  return copied;
}

}  // namespace engine
