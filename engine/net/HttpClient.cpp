#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/net/CurlWorker.h"

namespace engine {
namespace {

std::unique_ptr<HttpClient>& instance() {
  static std::unique_ptr<HttpClient> client;
  return client;
}

long toMilliseconds(double seconds) { return static_cast<long>(std::lround(seconds * 1000.0)); }

// Query strings may carry keys; diagnostics show where a request went, not what it said.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

}  // namespace

HttpClient* HttpClient::getInstance() {
  auto& client = instance();
  if (!client) client.reset(new HttpClient());
  return client.get();
}

void HttpClient::destroyInstance() { instance().reset(); }

HttpClient::HttpClient() {
  // Not thread-safe in libcurl; the first client is made on the main thread.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialised != CURLE_OK) {
    logError("http: libcurl failed to start: %s", curl_easy_strerror(initialised));
  }
}

HttpClient::~HttpClient() {
  worker_.reset();  // aborts the transfer in progress and joins the worker
  if (!inFlight_.empty()) logDebug("http: %zu request(s) dropped at shutdown", inFlight_.size());
  inFlight_.clear();
  scheduler_ = nullptr;
}

void HttpClient::setConnectTimeout(double seconds) {
  connectTimeout_ = seconds > 0 ? seconds : kDefaultConnectTimeout;
}

void HttpClient::setTotalTimeout(double seconds) {
  totalTimeout_ = seconds > 0 ? seconds : kDefaultTotalTimeout;
}

void HttpClient::setMaxAnswerBytes(std::size_t bytes) { maxAnswerBytes_ = bytes > 0 ? bytes : kDefaultMaxAnswerBytes; }

void HttpClient::send(HttpRequest* request) {
  if (request == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    scheduler_ = Director::getInstance()->getScheduler();
  }
  if (!worker_) {
    worker_ =
        std::make_unique<CurlWorker>([this](HttpTransferResult result) { completed(std::move(result)); });
  }
  HttpTransfer transfer;
  transfer.id = nextId_++;
  transfer.url = request->getUrl();
  transfer.type = request->getRequestType();
  transfer.body = request->getRequestData();
  transfer.headers = request->getHeaders();
  transfer.connectTimeoutMs = toMilliseconds(connectTimeout_);
  transfer.totalTimeoutMs = toMilliseconds(totalTimeout_);
  transfer.maxAnswerBytes = maxAnswerBytes_;
  inFlight_.emplace(transfer.id, RefPtr<HttpRequest>(request));
  worker_->enqueue(std::move(transfer));
}

bool HttpClient::waitForTransfers(double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Every finished transfer is still in flight until its handler has run.
  return transferred_.wait_for(lock, std::chrono::duration<double>(std::max(0.0, seconds)),
                               [this] { return finished_.size() >= inFlight_.size(); });
}

void HttpClient::completed(HttpTransferResult result) {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_.push_back(std::move(result));
  transferred_.notify_all();
  // Looks the client up when it runs: one destroyed meanwhile is not called.
  if (scheduler_) {
    scheduler_->performInMainThread([] {
      if (HttpClient* client = instance().get()) client->dispatchCompleted();
    });
  }
}

void HttpClient::dispatchCompleted() {
  // One at a time, taking each out before its handler runs: a handler may
  // send again, and one that throws leaves the others queued.
  for (;;) {
    HttpTransferResult result;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (finished_.empty()) return;
      result = std::move(finished_.front());
      finished_.pop_front();
    }
    auto it = inFlight_.find(result.id);
    if (it == inFlight_.end()) continue;
    RefPtr<HttpRequest> request = std::move(it->second);
    inFlight_.erase(it);

    RefPtr<HttpResponse> response = HttpResponse::create(request.get());
    response->setSucceeded(result.succeeded);
    response->setResponseCode(result.responseCode);
    response->setResponseData(std::move(result.body));
    response->setResponseHeaders(std::move(result.headers));
    response->setErrorText(std::move(result.errorText));
    if (!result.succeeded) {
      logDebug("http: %s failed: %s", withoutQuery(request->getUrl()).c_str(),
               response->getErrorText().c_str());
    }
    if (request->getResponseHandler()) request->getResponseHandler()(this, response.get());
  }
}

}  // namespace engine
