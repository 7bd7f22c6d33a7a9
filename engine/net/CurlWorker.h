#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/HttpTransfer.h"

namespace engine {

// One thread that performs transfers one after another with a single reused
// curl handle (its connections and DNS cache survive between requests).
// Destroying the worker aborts the transfer in progress at once, drops the
// queue and reports nothing more.
class CurlWorker {
 public:
  // Called on the worker thread for every finished transfer.
  using Completion = std::function<void(HttpTransferResult)>;

  explicit CurlWorker(Completion completion);
  ~CurlWorker();
  CurlWorker(const CurlWorker&) = delete;
  CurlWorker& operator=(const CurlWorker&) = delete;

  void enqueue(HttpTransfer transfer);

 private:
  void run();
  HttpTransferResult perform(const HttpTransfer& transfer);

  Completion completion_;
  void* multi_ = nullptr;  // CURLM, kept out of this header
  void* easy_ = nullptr;   // CURL
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<HttpTransfer> queue_;
  bool quit_ = false;
  std::atomic<bool> aborted_{false};
  std::thread thread_;
};

}  // namespace engine
