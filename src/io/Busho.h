#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/Either.h"
#include "common/Onsho.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "io/Json.h"

namespace ebrin {

template <typename T>
class Ashigaru;

// The callback of a request: its result, and the request that carried it.
template <typename T>
struct Osadamegaki {
  using FuncT = std::function<void(Onsho<T>, Ashigaru<T>*)>;
};

// One request in flight: the engine's request plus the caller's callback. The
// HTTP client holds it until the callback has run; nobody else keeps it.
template <typename T>
class Ashigaru : public engine::HttpRequest {
 public:
  static Ashigaru* create(typename Osadamegaki<T>::FuncT callback) {
    return engine::createAutoreleased<Ashigaru>(std::move(callback));
  }
  bool init(typename Osadamegaki<T>::FuncT callback) {
    callback_ = std::move(callback);
    return true;
  }
  const typename Osadamegaki<T>::FuncT& callback() const { return callback_; }

 private:
  typename Osadamegaki<T>::FuncT callback_;
};

// The only way to the API server. Every request returns at once; its callback
// runs later on the main thread with an Onsho:
//   JSON: 0 with the whole answer when the server said {"result": true, ...};
//         1 for a failed transfer or an HTTP status other than 200;
//         2 when the body is not JSON; 3 ("API error.") for any other JSON.
//   binary: 0 with the bytes on HTTP 200, otherwise 1.
// Only http and https URLs are fetched; anything else fails with status 1
// without a connection. Main thread only.
class Busho : public engine::Ref {
 public:
  using Method = engine::HttpRequest::Type;
  using JsonCallback = Osadamegaki<Json>::FuncT;
  using BinaryCallback = Osadamegaki<std::vector<char>>::FuncT;
  using Form = std::map<std::string, std::string>;

  static Busho* getInstance();
  bool init() { return true; }

  // JSON, no body (GET; the query is part of the URL).
  void shutsuzin(std::string url, Method method, JsonCallback callback);
  // JSON with a form body (POST): "k1=v1&k2=v2" in byte-wise key order, values
  // form-encoded, keys as given.
  void shutsuzin(std::string url, Method method, const Form& form, JsonCallback callback);
  // Binary (GET).
  void shutsuzin(std::string url, Method method, BinaryCallback callback);

  // The response handlers the engine calls on the main thread.
  void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
  void onBinaryRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

  // The form body as sent; form values are never logged.
  static std::string formBody(const Form& form);

 private:
  void send(engine::HttpRequest* request, void (Busho::*handler)(engine::HttpClient*, engine::HttpResponse*));
};

// Downloads bytes (the lineup's icons) by URL, trying again at once on failure
// until `attempts` are used up. Nothing is cached.
class Miyako {
 public:
  using Callback = std::function<void(Either<std::string, std::vector<char>>)>;

  static Miyako* getInstance();
  void load(const std::string& url, Callback callback, int attempts);

 private:
  Miyako() = default;
};

}  // namespace ebrin
