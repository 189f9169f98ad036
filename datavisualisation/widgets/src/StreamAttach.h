#ifndef VYX_WIDGETS_STREAM_ATTACH_H
#define VYX_WIDGETS_STREAM_ATTACH_H

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QObject;

namespace vyx {
class ImageHandling;
class VyxLogger;
}  // namespace vyx

namespace vyx_widgets {

// A source change asked for while an attach runs: a file to load or a stream to attach, and the
// remote command that waits for it (0 for none).
struct SourceRequest {
  bool file = false;
  QString text;
  std::uint64_t generation = 0;
};

// Attaches an image handling to a data stream on a thread of its own: the registration at the
// stream's broker may take many seconds (a broker that cannot be reached). While it runs, the
// owner calls none of the image handling's stream operations (attach, detach, file loads,
// set_logger) itself. One attach at a time. The attach shares the image handling and its logger,
// so that an owner that goes away meanwhile can leave it running (Abandon).
class StreamAttach {
 public:
  struct Outcome {
    bool attached = false;
    std::string failure;  // why not, when not
  };
  using Ended = std::function<void(const Outcome&)>;

  StreamAttach(std::shared_ptr<vyx::ImageHandling> facade, std::shared_ptr<vyx::VyxLogger> facade_logger);
  // Abandons a running attach.
  ~StreamAttach();
  StreamAttach(const StreamAttach&) = delete;
  StreamAttach& operator=(const StreamAttach&) = delete;

  // Starts attaching to data_stream ("<broker URI> <stream> [<remote broker URI>]"). ended runs
  // on the thread of context once the attach is done, unless it was abandoned; Running is false
  // from its start on.
  void Start(const QString& data_stream, QObject* context, Ended ended);
  bool Running() const { return worker.joinable(); }
  // Waits until a running attach is done; its ended call is then still to come.
  void Wait();
  // Leaves a running attach to end on its own thread: it reports to nobody, detaches a stream it
  // attached, and keeps the image handling and its logger until then.
  void Abandon();
  // The logger the image handling logs through; the running attach keeps the one it started with.
  void SetFacadeLogger(std::shared_ptr<vyx::VyxLogger> logger) { facade_logger = std::move(logger); }

 private:
  // What the attach and its owner share: whether the owner has left it.
  struct Link {
    std::mutex mutex;
    bool abandoned = false;
  };

  std::shared_ptr<vyx::ImageHandling> facade;
  std::shared_ptr<vyx::VyxLogger> facade_logger;
  std::shared_ptr<Link> link;
  std::thread worker;
};

}  // namespace vyx_widgets

#endif
