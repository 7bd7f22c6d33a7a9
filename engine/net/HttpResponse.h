#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/net/HttpRequest.h"

namespace engine {

// The outcome of one HttpRequest, handed to its handler.
class HttpResponse : public Ref {
 public:
  static HttpResponse* create(HttpRequest* request);
  HttpResponse() = default;
  bool init(HttpRequest* request);

  HttpRequest* getHttpRequest() const { return request_.get(); }

  // True when the server answered with a 2xx status.
  bool isSucceeded() const { return succeeded_; }
  // The HTTP status; 0 when no answer arrived (refused, timed out, aborted).
  long getResponseCode() const { return responseCode_; }
  const std::vector<char>& getResponseData() const { return data_; }
  std::vector<char>& getResponseData() { return data_; }
  // The raw header lines of the final answer, each ending in CRLF.
  const std::vector<std::string>& getResponseHeaders() const { return headers_; }
  // Why it failed: the transfer's error, or "HTTP status N"; empty on success.
  const std::string& getErrorText() const { return errorText_; }

  void setSucceeded(bool succeeded) { succeeded_ = succeeded; }
  void setResponseCode(long code) { responseCode_ = code; }
  void setResponseData(std::vector<char> data) { data_ = std::move(data); }
  void setResponseHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
  void setErrorText(std::string text) { errorText_ = std::move(text); }

 private:
  RefPtr<HttpRequest> request_;
  bool succeeded_ = false;
  long responseCode_ = 0;
  std::vector<char> data_;
  std::vector<std::string> headers_;
  std::string errorText_;
};

}  // namespace engine
