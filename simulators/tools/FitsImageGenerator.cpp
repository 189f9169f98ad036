// vyxFitsImageGenerator FOLDER BITPIX [unsigned]: writes FITS images of three sizes with the
// given BITPIX (8, 16, 32, -32, -64; "unsigned" with 16 or 32 writes unsigned files) into FOLDER,
// as an image folder of the publisher simulator.
#include <exception>
#include <iostream>
#include <string>

#include "PatternImages.h"

namespace {

const char* const USAGE =
    "Usage: vyxFitsImageGenerator FOLDER BITPIX [unsigned]\n"
    "  BITPIX: 8, 16, 32, -32 or -64; \"unsigned\" with 16 or 32";

// A command line the program refuses.
int Usage() {
  std::cerr << USAGE << std::endl;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
    std::cout << USAGE << std::endl;
    return 0;
  }
  if (argc < 3 || argc > 4) return Usage();
  const std::string bitpix_text = argv[2];
  const bool unsigned_kind = argc == 4 && std::string(argv[3]) == "unsigned";
  if (argc == 4 && !unsigned_kind) return Usage();
  vyx::simulator::FitsPixelKind kind{0, 0.0};
  for (int bitpix : {8, 16, 32, -32, -64}) {
    if (bitpix_text == std::to_string(bitpix)) kind.bitpix = bitpix;
  }
  if (kind.bitpix == 0) return Usage();
  if (unsigned_kind) {
    if (kind.bitpix == 16)
      kind.bzero = 32768.0;
    else if (kind.bitpix == 32)
      kind.bzero = 2147483648.0;
    else
      return Usage();
  }
  try {
    for (const std::string& path :
         vyx::simulator::WritePatternImages(argv[1], kind, {{64, 48}, {100, 100}, {160, 120}})) {
      std::cout << path << std::endl;
    }
  } catch (const std::exception& e) {
    std::cerr << "vyxFitsImageGenerator: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
