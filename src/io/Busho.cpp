/*
 * Sends requests and turns each engine response into an Onsho for the caller's callback. A
 * shutsuzin overload wraps the callback in an Ashigaru, and send() gives it to the HTTP client or,
 * for an address it refuses, queues a failure on the scheduler. Both routes end in the same
 * handler, which recovers the Ashigaru from the response, works out the result and runs the
 * callback. Miyako sits on the binary overload and adds retries.
 */
#include "io/Busho.h"

#include <typeinfo>
#include <utility>

#include "common/Url.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"

namespace ebrin {

namespace {

constexpr long kHttpOk = 200;

// The request type must match the handler passed to send(): Json requests go with
// onHttpRequestCompleted, byte vectors with onBinaryRequestCompleted. A wrong pairing or a null
// request makes the cast yield null and throws before any callback runs.
template <typename T>
Ashigaru<T>& carrierOf(engine::HttpResponse* response) {
  auto* request = dynamic_cast<Ashigaru<T>*>(response->getHttpRequest());
  if (request == nullptr) {
    throw std::bad_cast();
  }
  return *request;
}

// The address without its query, which may carry the reader's secret. A
// target that is no address (the start-up report's) was refused on purpose:
// that is a developer's news, not the reader's.
void logTransferFailure(const engine::HttpRequest& request, const std::string& error) {
  // Without a '?' find returns npos and substr keeps the whole string; "h/a?k=1" is logged as
  // "h/a".
  const std::string& url = request.getUrl();
  engine::logAt(url::isHttpUrl(url) ? engine::LogLevel::Warning : engine::LogLevel::Debug, "Busho: %s failed: %s",
                url.substr(0, url.find('?')).c_str(), error.c_str());
}

}  // namespace

Busho* Busho::getInstance() {
  // createAutoreleased leaves the object to the autorelease pool, so without the retain below this
  // static pointer would dangle once the pool is drained.
  static Busho* instance = [] {
    Busho* busho = engine::createAutoreleased<Busho>();
    busho->retain();  // lives until the process ends
    return busho;
  }();
  return instance;
}

std::string Busho::formBody(const Form& form) {
  std::string body;
  for (const auto& [key, value] : form) {
    if (!body.empty()) {
      body += '&';
    }
    body += key;
    body += '=';
    body += url::encodeForm(value);
  }
  return body;
}

void Busho::shutsuzin(std::string url, Method method, JsonCallback callback) {
  Ashigaru<Json>* request = Ashigaru<Json>::create(std::move(callback));
  request->setUrl(std::move(url));
  request->setRequestType(method);
  send(request, &Busho::onHttpRequestCompleted);
}

void Busho::shutsuzin(std::string url, Method method, const Form& form, JsonCallback callback) {
  Ashigaru<Json>* request = Ashigaru<Json>::create(std::move(callback));
  request->setUrl(std::move(url));
  request->setRequestType(method);
  const std::string body = formBody(form);
  request->setRequestData(body.data(), body.size());
  send(request, &Busho::onHttpRequestCompleted);
}

void Busho::shutsuzin(std::string url, Method method, BinaryCallback callback) {
  Ashigaru<std::vector<char>>* request = Ashigaru<std::vector<char>>::create(std::move(callback));
  request->setUrl(std::move(url));
  request->setRequestType(method);
  send(request, &Busho::onBinaryRequestCompleted);
}

void Busho::send(engine::HttpRequest* request,
                 void (Busho::*handler)(engine::HttpClient*, engine::HttpResponse*)) {
  request->setResponseCallback(this, handler);
  if (url::isHttpUrl(request->getUrl())) {
    engine::HttpClient::getInstance()->send(request);
    return;
  }
  // Not an address to fetch: it fails without a connection, and its callback
  // still runs later on the main thread, as every callback does.
  engine::logDebug("request refused: not an http or https URL");
  // The lambda below holds its own RefPtr, so the response outlives this call until the scheduler
  // runs the handler.
  engine::RefPtr<engine::HttpResponse> response = engine::HttpResponse::create(request);
  response->setErrorText("unsupported URL: only http and https are fetched");
  engine::Director::getInstance()->getScheduler()->performInMainThread([this, response, handler] {
    (this->*handler)(nullptr, response.get());
  });
}

void Busho::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
  Ashigaru<Json>& request = carrierOf<Json>(response);
  const std::vector<char>& bytes = response->getResponseData();
  const std::string body(bytes.begin(), bytes.end());
  const auto parsed = parseJson(body);
  // The whole answer: for a developer, not for the reader's terminal.
  engine::logDebug("%s", body.c_str());

  auto result = [&] {
    // The status is tested before the parse result, so an error page with status 500 counts as a
    // failed transfer even when its body also fails to parse.
    if (response->getResponseCode() != kHttpOk) {
      logTransferFailure(request, response->getErrorText());
      return Onsho<Json>::failure(Onsho<Json>::kTransferFailed, response->getErrorText());
    }
    if (parsed.isLeft()) {
      return Onsho<Json>::failure(Onsho<Json>::kNotJson, parsed.error());
    }
    const Json& root = parsed.answer();
    // The order matters: root is const, so [] needs an object that has the key, and get on a
    // non-boolean throws. An answer of {"result": 1} or {"result": "true"} therefore ends as an
    // API error.
    const bool accepted = root.is_object() && root.contains("result") && root["result"].is_boolean() &&
                          root["result"].get<bool>();
    if (!accepted) {
      return Onsho<Json>::failure(Onsho<Json>::kApiError, "API error.");
    }
    return Onsho<Json>::success(root);
  }();
  request.callback()(std::move(result), &request);
}

void Busho::onBinaryRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
  Ashigaru<std::vector<char>>& request = carrierOf<std::vector<char>>(response);
  if (response->getResponseCode() != kHttpOk) logTransferFailure(request, response->getErrorText());
  auto result = response->getResponseCode() == kHttpOk
                    ? Onsho<std::vector<char>>::success(std::move(response->getResponseData()))
                    : Onsho<std::vector<char>>::failure(Onsho<std::vector<char>>::kTransferFailed,
                                                        response->getErrorText());
  request.callback()(std::move(result), &request);
}

Miyako* Miyako::getInstance() {
  static Miyako instance;
  return &instance;
}

// The attempts count requests, not retries: 3 allows three in all, while 1, 0 or a negative number
// still sends one. Each retry starts from the previous request's callback, and a URL that send()
// refuses uses up its attempts the same way. On failure the caller gets the last error.
void Miyako::load(const std::string& url, Callback callback, int attempts) {
  Busho::getInstance()->shutsuzin(
      url, Busho::Method::Get,
      [this, url, callback, attempts](Onsho<std::vector<char>> result, Ashigaru<std::vector<char>>*) {
        if (result.succeeded()) {
          callback(right(result.value()));
        } else if (attempts > 1) {
          load(url, callback, attempts - 1);
        } else {
          callback(left(result.error()));
        }
      });
}

}  // namespace ebrin
