/*
 * Starts OpenTracing spans for clients, producers and servers, and turns span contexts into
 * strings and back. A thread-local pointer holds the span that new client and producer spans on
 * that thread become children of; ActiveSpanScope sets it and later restores the earlier one.
 * serializeContext writes the text that startServerSpan reads to find its parent. Without a
 * registered global tracer the start functions return null, which serializeContext and
 * ActiveSpanScope accept.
 */
#include <quib/Tracing.h>

#include <opentracing/ext/tags.h>
#include <opentracing/tracer.h>

#include <sstream>

namespace tavo {
namespace quib {
namespace tracing {
namespace {

// Not owned: a span must outlive the scope that made it active.
thread_local opentracing::Span* activeSpan = nullptr;

std::unique_ptr<opentracing::Span> startSpan(const std::string& operation, opentracing::string_view kind,
                                             const opentracing::SpanContext* parent) {
  auto tracer = opentracing::Tracer::Global();
  // An explicit parent wins over the thread's active span; with neither, the span is a root.
  if (parent) {
    return tracer->StartSpan(operation,
                             {opentracing::ChildOf(parent), opentracing::SetTag{opentracing::ext::span_kind, kind}});
  }
  if (activeSpan) {
    return tracer->StartSpan(operation, {opentracing::ChildOf(&activeSpan->context()),
                                         opentracing::SetTag{opentracing::ext::span_kind, kind}});
  }
  return tracer->StartSpan(operation, {opentracing::SetTag{opentracing::ext::span_kind, kind}});
}

}  // namespace

bool enabled() { return opentracing::Tracer::IsGlobalTracerRegistered(); }

std::unique_ptr<opentracing::Span> startClientSpan(const std::string& operation) {
  if (!enabled()) return nullptr;
  return startSpan(operation, opentracing::ext::span_kind_rpc_client, nullptr);
}

std::unique_ptr<opentracing::Span> startProducerSpan(const std::string& operation) {
  if (!enabled()) return nullptr;
  return startSpan(operation, "producer", nullptr);
}

std::unique_ptr<opentracing::Span> startServerSpan(const std::string& operation, const std::string& parentContext) {
  if (parentContext.empty() || !enabled()) return nullptr;
  std::istringstream in(parentContext);
  auto parent = opentracing::Tracer::Global()->Extract(in);
  // Extract can fail, or succeed with a null context when the text carries none; both mean no
  // server span.
  if (!parent || !*parent) return nullptr;
  return startSpan(operation, opentracing::ext::span_kind_rpc_server, parent->get());
}

std::string serializeContext(const opentracing::Span* span) {
  if (span == nullptr) return std::string();
  std::ostringstream out;
  if (!span->tracer().Inject(span->context(), out)) return std::string();
  return out.str();
}

ActiveSpanScope::ActiveSpanScope(opentracing::Span* span) : previous_(activeSpan) {
  // A null span leaves the outer one active, so nested calls still attach to it.
  if (span) activeSpan = span;
}

ActiveSpanScope::~ActiveSpanScope() { activeSpan = previous_; }

opentracing::Span* ActiveSpanScope::current() { return activeSpan; }

}  // namespace tracing
}  // namespace quib
}  // namespace tavo
