/*
 * Runs one blocking attach on a worker thread and posts its result to the thread of a context
 * object. The thread handle doubles as the running flag: it stays joinable after the work is done,
 * until Wait joins it.
 */
#include "StreamAttach.h"

#include <QMetaObject>
#include <QObject>

#include "vyx/ImageHandling.h"

namespace vyx_widgets {

StreamAttach::StreamAttach(vyx::ImageHandling& in_facade) : facade(in_facade) {}

StreamAttach::~StreamAttach() {
  // The cancel comes first so that the join need not sit out a slow attach.
  Cancel();
  Wait();
}

void StreamAttach::Start(const QString& data_stream, QObject* context, Ended ended) {
  Wait();
  // A cancel of an earlier attach holds until now.
  facade.AllowAttach();
  worker = std::thread([this, text = data_stream.toStdString(), context, ended = std::move(ended)] {
    facade.AttachDataStream(text);
    Outcome outcome;
    outcome.attached = facade.get_AttachedToStream();
    if (!outcome.attached) outcome.failure = facade.get_AttachFailure();
    QMetaObject::invokeMethod(
        context,
        [this, ended, outcome] {
          Wait();
          ended(outcome);
        },
        Qt::QueuedConnection);
  });
}

void StreamAttach::Wait() {
  if (worker.joinable()) worker.join();
}

void StreamAttach::Cancel() {
  if (worker.joinable()) facade.CancelAttach();
}

}  // namespace vyx_widgets
