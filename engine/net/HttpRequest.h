#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

// One HTTP request: what to send and whom to tell. Hand it to
// HttpClient::send(), which keeps it alive until its handler has run on the
// main thread; the sender need not keep a reference. Do not change a request
// after sending it. Types derived from it add what their handler needs.
class HttpRequest : public Ref {
 public:
  enum class Type { Get = 0, Post = 1, Put = 2, Delete = 3, Unknown = 4 };
  using Handler = std::function<void(HttpClient* client, HttpResponse* response)>;

  static HttpRequest* create();
  HttpRequest() = default;
  bool init() { return true; }

  void setUrl(std::string url) { url_ = std::move(url); }
  const std::string& getUrl() const { return url_; }

  void setRequestType(Type type) { type_ = type; }
  Type getRequestType() const { return type_; }

  // The body, sent as is (POST and PUT; DELETE when not empty).
  void setRequestData(const char* data, std::size_t size) { data_.assign(data, data + size); }
  void setRequestData(std::vector<char> data) { data_ = std::move(data); }
  const std::vector<char>& getRequestData() const { return data_; }

  // Lines of the form "Name: value".
  void setHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
  const std::vector<std::string>& getHeaders() const { return headers_; }

  void setTag(std::string tag) { tag_ = std::move(tag); }
  const std::string& getTag() const { return tag_; }

  // The handler runs once, on the main thread, when the transfer has ended
  // (also when it failed). The request retains `target` for as long as it lives,
  // so the handler may use it.
  void setResponseCallback(Ref* target, Handler handler);
  void setResponseCallback(Handler handler) { setResponseCallback(nullptr, std::move(handler)); }
  template <class T>
  void setResponseCallback(T* target, void (T::*method)(HttpClient*, HttpResponse*)) {
    setResponseCallback(target, [target, method](HttpClient* client, HttpResponse* response) {
      (target->*method)(client, response);
    });
  }
  Ref* getResponseTarget() const { return target_.get(); }
  const Handler& getResponseHandler() const { return handler_; }

 private:
  std::string url_;
  Type type_ = Type::Unknown;
  std::vector<char> data_;
  std::vector<std::string> headers_;
  std::string tag_;
  RefPtr<Ref> target_;
  Handler handler_;
};

}  // namespace engine
