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
// set_logger) itself, except CancelAttach through Cancel. One attach at a time; none outlives
// the object.
class StreamAttach {
 public:
  struct Outcome {
    bool attached = false;
    std::string failure;  // why not, when not
  };
  using Ended = std::function<void(const Outcome&)>;

  // The image handling outlives the object.
  explicit StreamAttach(vyx::ImageHandling& facade);
  // Cancels a running attach and waits for its end; its ended call does not come.
  ~StreamAttach();
  StreamAttach(const StreamAttach&) = delete;
  StreamAttach& operator=(const StreamAttach&) = delete;

  // Starts attaching to data_stream ("<broker URI> <stream> [<remote broker URI>]"). ended runs
  // on the thread of context once the attach is done (posted: not when context has gone by
  // then); Running is false from its start on.
  void Start(const QString& data_stream, QObject* context, Ended ended);
  bool Running() const { return worker.joinable(); }
  // Waits until a running attach is done; its ended call is then still to come.
  void Wait();
  // Ends a running attach soon, not attached (failure "cancelled"), unless it has attached
  // already; its ended call still comes. Does not wait.
  void Cancel();

 private:
  vyx::ImageHandling& facade;
  std::thread worker;
};

}  // namespace vyx_widgets

#endif
