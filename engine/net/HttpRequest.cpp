/*
 * Creates autoreleased requests and stores a handler together with the target it may use.
 */
#include "engine/net/HttpRequest.h"

namespace engine {

HttpRequest* HttpRequest::create() { return createAutoreleased<HttpRequest>(); }

void HttpRequest::setResponseCallback(Ref* target, Handler handler) {
  target_ = target;
  handler_ = std::move(handler);
}

}  // namespace engine
