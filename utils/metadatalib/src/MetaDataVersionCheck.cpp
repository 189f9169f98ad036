// Stops the process at load time when the protobuf runtime is older than the headers the
// schema classes were compiled against.
#include <google/protobuf/stubs/common.h>

namespace {

struct ProtobufVersionCheck {
  ProtobufVersionCheck() { GOOGLE_PROTOBUF_VERIFY_VERSION; }
};

const ProtobufVersionCheck protobuf_version_check;

}  // namespace
