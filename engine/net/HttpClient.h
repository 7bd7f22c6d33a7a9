#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "engine/core/Ref.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/HttpTransfer.h"

namespace engine {

class CurlWorker;
class Scheduler;

// The engine's HTTP client. Transfers run one after another on a worker
// thread; each handler runs on the main thread at the start of the frame
// after its transfer finished (through the Director's scheduler), in the
// order the transfers finished. TLS certificates and host names are
// verified; only http and https are spoken, also across redirects.
//
// destroyInstance() aborts whatever is in flight and drops it: no handler
// runs after it. The shell calls it at quit, before the Director goes.
// Main thread only (apart from the worker it owns).
class HttpClient {
 public:
  static constexpr double kDefaultConnectTimeout = 10.0;  // seconds
  static constexpr double kDefaultTotalTimeout = 30.0;    // seconds
  // An answer is kept in memory whole: one larger than this once decoded
  // (a small compressed body can unpack to gigabytes) fails the request.
  static constexpr std::size_t kDefaultMaxAnswerBytes = 8 * 1024 * 1024;

  static HttpClient* getInstance();
  // Aborts every transfer; their handlers never run. The next getInstance() starts afresh.
  static void destroyInstance();

  // Retains the request until its handler has run (or until destroyInstance).
  void send(HttpRequest* request);

  // For requests sent afterwards. 0 or less puts the default back.
  void setConnectTimeout(double seconds);
  void setTotalTimeout(double seconds);
  double getConnectTimeout() const { return connectTimeout_; }
  double getTotalTimeout() const { return totalTimeout_; }
  // For requests sent afterwards. 0 puts the default back.
  void setMaxAnswerBytes(std::size_t bytes);
  std::size_t getMaxAnswerBytes() const { return maxAnswerBytes_; }

  // Sent and not yet handled.
  std::size_t getPendingCount() const { return inFlight_.size(); }

  // Blocks the main thread until every request sent so far has finished its
  // transfer, or `seconds` of real time have passed; whether they all did.
  // The handlers still run in the frame loop, at the start of the next frame.
  // For scripted runs, whose virtual clock would otherwise run on while an
  // answer is on its way.
  bool waitForTransfers(double seconds);

  // Runs the handlers of the transfers that have finished; the frame loop
  // calls it.
  void dispatchCompleted();

  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

 private:
  HttpClient();
  void completed(HttpTransferResult result);  // worker thread

  double connectTimeout_ = kDefaultConnectTimeout;
  double totalTimeout_ = kDefaultTotalTimeout;
  std::size_t maxAnswerBytes_ = kDefaultMaxAnswerBytes;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, RefPtr<HttpRequest>> inFlight_;

  std::mutex mutex_;
  std::deque<HttpTransferResult> finished_;  // guarded by mutex_
  std::condition_variable transferred_;       // a transfer joined finished_
  RefPtr<Scheduler> scheduler_;              // the frame loop to wake; set under mutex_
  std::unique_ptr<CurlWorker> worker_;       // last: it stops before the rest goes
};

}  // namespace engine
