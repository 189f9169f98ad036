#ifndef VYX_WIDGETS_READER_BRIDGE_H
#define VYX_WIDGETS_READER_BRIDGE_H

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "vyx/StreamEvent.h"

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
  // Notifications from other threads than the widget's: those of stream samples.
  std::atomic<std::uint64_t> samples{0};
  // Changed by the widget whenever its stream changes; an event posted under an older number is
  // dropped.
  std::atomic<std::uint64_t> stream_serial{0};

  // One notification: counts it and posts a render unless one is already pending.
  void Announce() {
    std::lock_guard<std::mutex> lock(gate);
    if (widget == nullptr) return;
    announced.fetch_add(1);
    if (QThread::currentThread() != widget->thread()) samples.fetch_add(1);
    if (no_wait.load() || !pending.exchange(true)) {
      QMetaObject::invokeMethod(widget, "RenderPending", Qt::QueuedConnection);
    }
  }

  // An event of the attached stream, posted to the widget with the stream's number.
  void StreamEventOccurred(vyx::StreamEvent event) {
    std::lock_guard<std::mutex> lock(gate);
    if (widget == nullptr) return;
    QMetaObject::invokeMethod(widget, "StreamEventArrived", Qt::QueuedConnection, Q_ARG(int, static_cast<int>(event)),
                              Q_ARG(quint64, stream_serial.load()));
  }
};

}  // namespace vyx_widgets

#endif
