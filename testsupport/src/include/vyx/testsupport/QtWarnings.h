#ifndef VYX_TESTSUPPORT_QT_WARNINGS_H
#define VYX_TESTSUPPORT_QT_WARNINGS_H

#include <QtGlobal>

#include <string>
#include <vector>

namespace vyx {
namespace test {

// Records the Qt warnings and critical messages written while it lives (they still reach the
// handler installed before). Left out are the messages that tell what the offscreen platform
// plugin of the tests cannot do ("This plugin does not support ...": a real display can) and the
// one about the test machine's environment ("QStandardPaths: XDG_RUNTIME_DIR not set ...").
class QtWarnings {
 public:
  QtWarnings();
  ~QtWarnings();
  QtWarnings(const QtWarnings&) = delete;
  QtWarnings& operator=(const QtWarnings&) = delete;

  const std::vector<std::string>& messages() const { return recorded; }
  // The messages, one a line.
  std::string dump() const;

 private:
  static void Record(QtMsgType type, const QMessageLogContext& context, const QString& message);

  std::vector<std::string> recorded;
  QtMessageHandler previous = nullptr;
  QtWarnings* outer = nullptr;
};

}  // namespace test
}  // namespace vyx

#endif
