#include "StreamAttach.h"

#include <QMetaObject>
#include <QObject>

#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"

namespace vyx_widgets {

StreamAttach::StreamAttach(std::shared_ptr<vyx::ImageHandling> in_facade,
                           std::shared_ptr<vyx::VyxLogger> in_facade_logger)
    : facade(std::move(in_facade)), facade_logger(std::move(in_facade_logger)) {}

StreamAttach::~StreamAttach() { Abandon(); }

void StreamAttach::Start(const QString& data_stream, QObject* context, Ended ended) {
  Wait();
  link = std::make_shared<Link>();
  // The thread holds its own references: it may outlive this object.
  worker = std::thread([this, shared_link = link, shared_facade = facade, logger = facade_logger,
                        text = data_stream.toStdString(), context, ended = std::move(ended)] {
    shared_facade->AttachDataStream(text);
    Outcome outcome;
    outcome.attached = shared_facade->get_AttachedToStream();
    if (!outcome.attached) outcome.failure = shared_facade->get_AttachFailure();
    {
      std::lock_guard<std::mutex> lock(shared_link->mutex);
      if (!shared_link->abandoned) {
        // Posting runs no code of the owner; it abandons under the same lock before it goes.
        QMetaObject::invokeMethod(
            context,
            [this, ended, outcome] {
              Wait();
              ended(outcome);
            },
            Qt::QueuedConnection);
        return;
      }
    }
    vyx::VyxLogger::writeToLogger(logger.get(), vyx::VyxLogger::VYX_INFO,
                                  "VyxImageWidget: An attach left running by its widget has ended");
    if (outcome.attached) shared_facade->DetachDataStream(text);
  });
}

void StreamAttach::Wait() {
  if (worker.joinable()) worker.join();
}

void StreamAttach::Abandon() {
  if (!worker.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(link->mutex);
    link->abandoned = true;
  }
  worker.detach();
}

}  // namespace vyx_widgets
