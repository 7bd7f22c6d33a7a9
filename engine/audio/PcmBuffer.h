#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// PCM that a decoder thread appends to while the mixer thread already plays
// it. Stored in fixed blocks so that growing never moves what was written and
// the reader's lock is held only for a copy.
class PcmBuffer {
 public:
  static constexpr std::size_t kBlockBytes = 256 * 1024;

  void append(const std::uint8_t* data, std::size_t bytes);
  // Marks the end of the data; `complete` is false when decoding stopped early.
  void finish(bool complete);

  // Copies up to `bytes` from `offset`; returns how many were available.
  std::size_t read(std::size_t offset, std::uint8_t* out, std::size_t bytes) const;

  std::size_t size() const { return size_.load(std::memory_order_acquire); }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  bool complete() const { return complete_.load(std::memory_order_acquire); }

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
  std::atomic<std::size_t> size_{0};
  std::atomic<bool> finished_{false};
  std::atomic<bool> complete_{false};
};

}  // namespace engine
