/*
 * Creates autoreleased responses bound to their request; init() fails when that is null.
 */
#include "engine/net/HttpResponse.h"

namespace engine {

HttpResponse* HttpResponse::create(HttpRequest* request) { return createAutoreleased<HttpResponse>(request); }

bool HttpResponse::init(HttpRequest* request) {
  request_ = request;
  return request != nullptr;
}

}  // namespace engine
