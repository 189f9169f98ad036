#ifndef VYX_WIDGETS_STREAM_ATTACH_H
#define VYX_WIDGETS_STREAM_ATTACH_H

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class QObject;

namespace vyx {
class ImageHandling;
}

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
// set_logger) itself. One attach at a time.
class StreamAttach {
 public:
  struct Outcome {
    bool attached = false;
    std::string failure;  // why not, when not
  };
  using Ended = std::function<void(const Outcome&)>;

  explicit StreamAttach(vyx::ImageHandling* facade);
  // Waits for a running attach.
  ~StreamAttach();
  StreamAttach(const StreamAttach&) = delete;
  StreamAttach& operator=(const StreamAttach&) = delete;

  // Starts attaching to data_stream ("<broker URI> <stream> [<remote broker URI>]"). ended runs
  // on the thread of context once the attach is done, unless context is gone by then; Running
  // is false from its start on.
  void Start(const QString& data_stream, QObject* context, Ended ended);
  bool Running() const { return worker.joinable(); }
  // Waits until a running attach is done; its ended call is then still to come.
  void Wait();

 private:
  vyx::ImageHandling* facade;
  std::thread worker;
};

}  // namespace vyx_widgets

#endif
