// One pass over the HDUs of a FITS file that reads headers only and steps over damaged ones.
#ifndef HUX_HDU_SCAN_HPP
#define HUX_HDU_SCAN_HPP

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

namespace hux::core {

// Most HDUs a walk visits.
constexpr long long kMaxHdus = 100000;

// One HDU's header as it stands in the file.
struct HduHeader {
  long long start = 0;       // byte offset of its first card
  long long dataStart = -1;  // byte offset of its data (the block after END); -1 when damaged
  std::string cards;         // 80 bytes per card, up to and including END
  bool damaged = false;      // no END card, or layout keywords that give no data size
};

// What tells one version of a file from another: a file replaced or rewritten since differs.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  long long size = 0;
  long long modifiedNs = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
  }
};

// Integer value of a header keyword; false when absent or not an integer.
using IntegerKey = std::function<bool(const char* name, long long* value)>;

// Declared size in bytes of an HDU's data without fill: |BITPIX| / 8 x GCOUNT x (PCOUNT +
// NAXIS1 x ... x NAXISn); -1 when a layout keyword is missing or invalid or the size overflows.
long long declaredDataBytes(const IntegerKey& key);

// Integer value of keyword name in a block of 80-byte cards.
bool cardInteger(const std::string& cards, const char* name, long long* value);

FileIdentity identityFrom(const struct stat& info);
// Identity of an open regular file; false when it cannot be queried or is no regular file.
bool identityOf(int descriptor, FileIdentity* identity);

class HduScanner {
 public:
  enum class Step { Header, End, Error };

  // Opens the file for reading; null with the error recorded under where.
  static std::unique_ptr<HduScanner> open(const char* filename, const char* where);
  ~HduScanner();
  HduScanner(const HduScanner&) = delete;
  HduScanner& operator=(const HduScanner&) = delete;

  // Reads the next HDU's header. After a damaged header the walk goes on at the next block that
  // starts an extension. Error (recorded) when the file does not begin with a primary header.
  Step next(HduHeader& header);
  long long fileSize() const { return size; }
  const FileIdentity& identity() const { return file; }

 private:
  HduScanner(int descriptor, const FileIdentity& identity, const char* caller)
      : fd(descriptor), size(identity.size), file(identity), where(caller) {}
  bool readBlock(long long offset, std::string& block) const;
  bool findExtensionFrom(long long offset);

  int fd;
  long long size;
  FileIdentity file;
  const char* where;
  long long position = 0;
  int index = 0;
  bool resync = false;
};

}  // namespace hux::core

#endif
