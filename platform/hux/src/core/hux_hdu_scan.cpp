// One pass over the HDUs of a FITS file, headers only.
#include "hux_hdu_scan.hpp"

#include <hux/hux_error.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hux::core {

namespace {

// Walks a FITS file from header to header with positioned reads, working out from the layout
// keywords where each next HDU begins, so the data itself is skipped. HduScanner::next gathers
// cards block by block, passes them through cardInteger to declaredDataBytes, and leaves position
// at the following HDU for the next call. A header without END or without a usable data size is
// flagged damaged, and resync then lets the next call search forward for an extension. Size and
// identity come from one fstat at opening and stay fixed during the walk.
constexpr long long kBlock = 2880;
constexpr long long kCard = 80;
// A cap of 2^62 leaves about half the range of long long free, so sizes can be tested against it
// before they are added or rounded up.
constexpr long long kMaxBytes = 1LL << 62;

bool startsWith(const std::string& text, size_t at, const char* prefix) {
  const size_t length = std::strlen(prefix);
  return text.size() >= at + length && text.compare(at, length, prefix) == 0;
}

bool isEndCard(const std::string& cards, size_t at) { return startsWith(cards, at, "END     "); }

long long multiplied(long long a, long long b) {
  // A -1 from an earlier product passes straight through, so calls can be nested and the result
  // tested once.
  if (a < 0 || b < 0) return -1;
  // Dividing the cap first finds an overflow without causing one; a zero a skips the division.
  if (a != 0 && b > kMaxBytes / a) return -1;
  return a * b;
}

}  // namespace

// The first card with the name decides, and value stays untouched on failure.
bool cardInteger(const std::string& cards, const char* name, long long* value) {
  char key[9];
  // Padding to the full eight-character keyword field keeps NAXIS from matching NAXIS1.
  std::snprintf(key, sizeof key, "%-8s", name);
  for (size_t at = 0; at + kCard <= cards.size(); at += kCard) {
    if (cards.compare(at, 8, key) != 0) continue;
    if (cards.compare(at + 8, 2, "= ") != 0) return false;
    const std::string field = cards.substr(at + 10, kCard - 10);
    const char* text = field.c_str();
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text, &end, 10);
    // errno was cleared before the call because strtoll sets it on overflow but does not reset it
    // on success.
    if (end == text || errno != 0) return false;
    while (*end == ' ') ++end;
    // After the number just blanks or a comment may follow: "16 / bits" is accepted, "16.0" stops
    // at the point and is refused.
    if (*end != '\0' && *end != '/') return false;
    *value = number;
    return true;
  }
  return false;
}

// With BITPIX -32, NAXIS1 100 and NAXIS2 50 and neither PCOUNT nor GCOUNT, this gives 5000
// elements x 4 = 20000 bytes.
long long declaredDataBytes(const IntegerKey& key) {
  long long bitpix = 0;
  long long naxis = 0;
  if (!key("BITPIX", &bitpix) || !key("NAXIS", &naxis)) return -1;
  if (bitpix != 8 && bitpix != 16 && bitpix != 32 && bitpix != 64 && bitpix != -32 && bitpix != -64) return -1;
  if (naxis < 0 || naxis > 999) return -1;
  if (naxis == 0) return 0;
  long long pcount = 0;
  long long gcount = 1;
  if (!key("PCOUNT", &pcount)) pcount = 0;
  if (!key("GCOUNT", &gcount)) gcount = 1;
  long long elements = 1;
  for (long long axis = 1; axis <= naxis; ++axis) {
    char name[32];
    std::snprintf(name, sizeof name, "NAXIS%lld", axis);
    long long length = 0;
    if (!key(name, &length) || length < 0) return -1;
    // Random groups: NAXIS1 = 0 marks the groups layout, whose data leaves that axis out.
    if (axis == 1 && length == 0 && naxis > 1) continue;
    elements = multiplied(elements, length);
    if (elements < 0) return -1;
  }
  // pcount is tested for a negative value first, so the subtraction from the cap cannot overflow,
  // nor can the sum below.
  if (pcount < 0 || gcount < 0 || elements > kMaxBytes - pcount) return -1;
  return multiplied(multiplied(elements + pcount, gcount), (bitpix < 0 ? -bitpix : bitpix) / 8);
}

FileIdentity identityFrom(const struct stat& info) {
  FileIdentity identity;
  identity.device = static_cast<unsigned long long>(info.st_dev);
  identity.inode = static_cast<unsigned long long>(info.st_ino);
  identity.size = static_cast<long long>(info.st_size);
  identity.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  return identity;
}

bool identityOf(int descriptor, FileIdentity* identity) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *identity = identityFrom(info);
  return true;
}

std::unique_ptr<HduScanner> HduScanner::open(const char* filename, const char* where) {
  if (filename == nullptr) {
    hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "file name is null");
    return nullptr;
  }
  const int descriptor = ::open(filename, O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (descriptor < 0 || ::fstat(descriptor, &info) != 0) {
    // errno is copied before close and the error call can change it.
    const int error = errno;
    if (descriptor >= 0) ::close(descriptor);
    hux_error_set_message(where, error == ENOENT ? HUX_ERROR_FILE_NOT_FOUND : HUX_ERROR_FILE_IO, "%s: %s", filename,
                          std::strerror(error));
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(descriptor);
    hux_error_set_message(where, HUX_ERROR_FILE_IO, "%s is not a regular file", filename);
    return nullptr;
  }
  // The scanner takes over the descriptor and closes it in its destructor. It keeps the where
  // pointer itself, so that text must outlive the scanner.
  return std::unique_ptr<HduScanner>(new HduScanner(descriptor, identityFrom(info), where));
}

HduScanner::~HduScanner() { ::close(fd); }

bool HduScanner::readBlock(long long offset, std::string& block) const {
  block.assign(static_cast<size_t>(kBlock), ' ');
  const ssize_t got = ::pread(fd, block.data(), static_cast<size_t>(kBlock), offset);
  if (got < kCard) return false;
  // A short last block is cut to whole cards: 1000 bytes read leave 960, that is 12 cards.
  block.resize(static_cast<size_t>(got / kCard * kCard));
  return true;
}

// Moves position to the first block from offset on that starts an extension header.
bool HduScanner::findExtensionFrom(long long offset) {
  std::string block;
  for (long long at = offset; at < size; at += kBlock) {
    if (readBlock(at, block) && startsWith(block, 0, "XTENSION=")) {
      position = at;
      return true;
    }
  }
  return false;
}

HduScanner::Step HduScanner::next(HduHeader& header) {
  header = HduHeader();
  std::string block;
  if (position >= size || !readBlock(position, block)) {
    if (index == 0) {
      hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "the file holds no FITS header");
      return Step::Error;
    }
    return Step::End;
  }
  const char* expected = index == 0 ? "SIMPLE  =" : "XTENSION=";
  if (!startsWith(block, 0, expected)) {
    if (index == 0) {
      hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "the file does not begin with a FITS header");
      return Step::Error;
    }
    // The search runs just after a damaged header. Otherwise a block that starts no extension ends
    // the walk, so trailing bytes after the last HDU are not an error.
    if (!resync || !findExtensionFrom(position + kBlock) || !readBlock(position, block)) return Step::End;
  }
  resync = false;
  header.start = position;
  long long at = position;
  long long next_position = -1;
  while (next_position < 0) {
    // The first block is exempt because an extension's own header begins with XTENSION=.
    if (at != position && startsWith(block, 0, "XTENSION=")) {
      header.damaged = true;  // the header ran into the next one without an END card
      next_position = at;
      break;
    }
    for (size_t card = 0; card < block.size(); card += kCard) {
      header.cards.append(block, card, static_cast<size_t>(kCard));
      if (isEndCard(block, card)) {
        next_position = at + kBlock;
        break;
      }
    }
    if (next_position >= 0) break;
    at += kBlock;
    if (at >= size || !readBlock(at, block)) {
      header.damaged = true;
      next_position = size;
    }
  }
  if (!header.damaged) {
    const long long bytes = declaredDataBytes(
        [&header](const char* name, long long* value) { return cardInteger(header.cards, name, value); });
    // The spare block in the limit covers the rounding up to whole blocks below.
    if (bytes < 0 || bytes > kMaxBytes - next_position - kBlock) {
      header.damaged = true;
    } else {
      header.dataStart = next_position;
      // Data is filled up to whole blocks: 20000 bytes take 7 blocks, so the next header is 20160
      // bytes further on.
      next_position += (bytes + kBlock - 1) / kBlock * kBlock;
    }
  }
  resync = header.damaged;
  position = next_position;
  ++index;
  return Step::Header;
}

}  // namespace hux::core
