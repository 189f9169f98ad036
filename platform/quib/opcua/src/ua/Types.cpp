/*
 * Converts between std::string and the pointer-and-length String, reads the clock as a DateTime
 * and compares Guids.
 */
#include <quib/opcua/ua/Types.h>

#include <chrono>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// A non-null marker that must not be dereferenced: it tells an empty text from a null one.
const std::uint8_t* const EMPTY_ARRAY_SENTINEL = reinterpret_cast<const std::uint8_t*>(0x1);

// The view borrows the bytes of `text`, which must outlive it unchanged.
String viewOf(const std::string& text) {
  String view;
  view.length = text.size();
  view.data = text.empty() ? EMPTY_ARRAY_SENTINEL : reinterpret_cast<const std::uint8_t*>(text.data());
  return view;
}

// Null and empty views both become an empty string, so that difference is lost here.
std::string toStdString(const String& view) {
  if (view.data == nullptr || view.length == 0) {
    return std::string();
  }
  return std::string(reinterpret_cast<const char*>(view.data), view.length);
}

DateTime dateTimeNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // DateTime counts 100 ns ticks: one second is 1,000,000,000 / 100 = 10,000,000 of them.
  return DATETIME_UNIX_EPOCH + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

bool Guid::operator==(const Guid& other) const {
  return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 && data4 == other.data4;
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
