#ifndef QUIB_TRACING_H
#define QUIB_TRACING_H

#include <opentracing/span.h>

#include <memory>
#include <string>

namespace tavo {
namespace quib {
namespace tracing {

// Spans around remote calls and publications go to opentracing's global tracer. With no
// tracer registered nothing is made (null spans) and nothing is sent.
bool enabled();

// A span of kind "rpc client" (null when tracing is off).
std::unique_ptr<opentracing::Span> startClientSpan(const std::string& operation);
// A span of kind "rpc server", child of the serialized context; null when tracing is off or
// the context is empty or unreadable.
std::unique_ptr<opentracing::Span> startServerSpan(const std::string& operation, const std::string& parentContext);
// A span of kind "producer" for a publication (null when tracing is off).
std::unique_ptr<opentracing::Span> startProducerSpan(const std::string& operation);
// Serialized context of the span ("" for null).
std::string serializeContext(const opentracing::Span* span);

// The span active on this thread while the object lives (null: none).
class ActiveSpanScope {
 public:
  explicit ActiveSpanScope(opentracing::Span* span);
  ~ActiveSpanScope();
  ActiveSpanScope(const ActiveSpanScope&) = delete;
  ActiveSpanScope& operator=(const ActiveSpanScope&) = delete;
  static opentracing::Span* current();

 private:
  opentracing::Span* previous_;
};

}  // namespace tracing
}  // namespace quib
}  // namespace tavo

#endif
