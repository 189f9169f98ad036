/*
 * Splits a load text into a file path and an HDU number, then checks them in order: regular file,
 * FITS signature, image extensions, HDU range. An empty result means that every check passed;
 * otherwise it is the error text, and the argument is filled in even then.
 */
#include "LoadArgument.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <regex>

#include "vyx/imageIO.h"

namespace vyx_widgets {

namespace {

bool isRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool startsLikeFits(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char head[9] = {};
  return file.read(head, 9) && std::memcmp(head, "SIMPLE  =", 9) == 0;
}

}  // namespace

std::string CheckLoadArgument(const std::string& text, LoadArgument* argument) {
  // The path group is greedy, so "a[1].fits[2]" gives path "a[1].fits" and HDU 2. Four digits at
  // most keep std::stoi from overflowing.
  static const std::regex with_hdu(R"(^(.*)\[(\d{1,4})\]$)");
  std::smatch match;
  argument->hdu = 0;
  argument->path = text;
  if (std::regex_match(text, match, with_hdu)) {
    argument->path = match[1].str();
    argument->hdu = std::stoi(match[2].str());
  }
  const std::string& path = argument->path;
  if (path.empty() || !isRegularFile(path)) return "ERROR: No such file '" + path + "'";
  if (!startsLikeFits(path)) return "ERROR: Not a FITS file '" + path + "'";
  const int extensions = GetHuxImageExtensions(path.c_str());
  if (extensions < 0) return "ERROR: Not a FITS file '" + path + "'";
  if (argument->hdu > extensions) {
    return "ERROR: HDU " + std::to_string(argument->hdu) + " out of range (0.." + std::to_string(extensions) + ")";
  }
  return std::string();
}

}  // namespace vyx_widgets
