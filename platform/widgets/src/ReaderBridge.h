#ifndef VYX_WIDGETS_READER_BRIDGE_H
#define VYX_WIDGETS_READER_BRIDGE_H

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vyx_widgets {

// Between the image handling's notifications (any thread) and the widget's renders (GUI thread).
// The gate is the widget's only lock: a render holds it while it reads the current image, so no
// further image can be processed over the one being copied. Posting the queued call runs no user
// code, so it is done under the gate.
struct ReaderBridge {
  std::mutex gate;
  QObject* widget = nullptr;  // nulled when the widget goes
  std::atomic<bool> pending{false};
  std::atomic<std::uint64_t> announced{0};
  std::atomic<bool> no_wait{false};

  // One notification: counts it and posts a render unless one is already pending.
  void Announce() {
    std::lock_guard<std::mutex> lock(gate);
    if (widget == nullptr) return;
    announced.fetch_add(1);
    if (no_wait.load() || !pending.exchange(true)) {
      QMetaObject::invokeMethod(widget, "RenderPending", Qt::QueuedConnection);
    }
  }
};

}  // namespace vyx_widgets

#endif
