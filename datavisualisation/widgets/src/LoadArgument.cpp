/*
 * Splits a load text into path and HDU index, then tests the file from the cheapest check to the
 * dearest: file type, first bytes, number of extensions, index, primary header. The first test
 * that fails decides the reply. The argument is filled before the tests, so it is changed even
 * when an error is returned.
 */
#include "LoadArgument.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <fstream>

#include "vyx/imageIO.h"

namespace vyx_widgets {

namespace {

// stat follows symbolic links, so a link to a regular file passes. Pipes and devices fail, which
// keeps startsLikeFits from opening a pipe and waiting on it.
bool isRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The keyword is padded to eight characters, so the equals sign is the ninth. A file that is
// shorter or cannot be opened fails the read and counts as not FITS.
bool startsLikeFits(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char head[9] = {};
  return file.read(head, 9) && std::memcmp(head, "SIMPLE  =", 9) == 0;
}

// The reply for a path that is no regular file: what stands there, or, for "file[x]" of an
// existing file, the HDU index that is none.
std::string notARegularFile(const std::string& text, const std::string& path) {
  struct stat info;
  if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
    return "ERROR: '" + path + (S_ISDIR(info.st_mode) ? "' is a directory" : "' is not a regular file");
  }
  const std::size_t open = text.rfind('[');
  // Reached with a bracket that splitHdu left in the path. For "a.fits[x]" open is 6 and the size
  // 9, so the index text is the 9 - 6 - 2 = 1 character at 7, "x".
  if (open != std::string::npos && open > 0 && text.back() == ']' && isRegularFile(text.substr(0, open))) {
    const int extensions = GetHuxImageExtensions(text.substr(0, open).c_str());
    return "ERROR: Bad HDU index '" + text.substr(open + 1, text.size() - open - 2) + "' in '" + text + "'" +
           (extensions >= 0 ? ": the file has HDUs 0.." + std::to_string(extensions) : "");
  }
  return "ERROR: No such file '" + path + "'";
}

bool primaryHduIsEmpty(const std::string& path) {
  hux_propertylist* header = GetHuxImagePropertyList(path.c_str(), 0);
  // Only a header that states NAXIS as 0 counts as empty; an unreadable header or a missing NAXIS
  // does not.
  const bool empty =
      header != nullptr && hux_propertylist_has(header, "NAXIS") && hux_propertylist_get_int(header, "NAXIS") == 0;
  DeleteHuxPropertyList(header);
  return empty;
}

// A trailing "[n]" of 1 to 4 digits: the path before it and n. Otherwise the whole text is the path.
void splitHdu(const std::string& text, LoadArgument* argument) {
  argument->path = text;
  argument->hdu = 0;
  const std::size_t open = text.rfind('[');
  if (open == std::string::npos || text.empty() || text.back() != ']') return;
  const std::size_t digits = text.size() - open - 2;
  // At most four digits keep the index at 9999 or below, so the sum cannot overflow. "[]" and
  // "[12345]" stay part of the path, with HDU 0.
  if (digits < 1 || digits > 4) return;
  int hdu = 0;
  for (std::size_t i = open + 1; i + 1 < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return;
    hdu = hdu * 10 + (text[i] - '0');
  }
  argument->path = text.substr(0, open);
  argument->hdu = hdu;
}

}  // namespace

std::string CheckLoadArgument(const std::string& text, LoadArgument* argument) {
  splitHdu(text, argument);
  const std::string& path = argument->path;
  // The text "[3]" leaves an empty path and is answered here.
  if (path.empty() || !isRegularFile(path)) return notARegularFile(text, path);
  if (!startsLikeFits(path)) return "ERROR: Not a FITS file '" + path + "'";
  const int extensions = GetHuxImageExtensions(path.c_str());
  if (extensions < 0) return "ERROR: Not a FITS file '" + path + "'";
  // The primary HDU is number 0, so the number of extensions is also the highest index: with 3
  // extensions, 3 passes and 4 is refused.
  if (argument->hdu > extensions) {
    return "ERROR: HDU " + std::to_string(argument->hdu) + " out of range (0.." + std::to_string(extensions) + ")";
  }
  if (argument->hdu == 0 && primaryHduIsEmpty(path)) {
    // Multi-extension and tile-compressed files keep their images in extensions.
    return "ERROR: The primary HDU of '" + path + "' is empty" +
           (extensions > 0 ? ": choose an HDU with '" + path + "[N]', N of 1.." + std::to_string(extensions)
                           : " and the file has no other HDU");
  }
  return std::string();
}

}  // namespace vyx_widgets
