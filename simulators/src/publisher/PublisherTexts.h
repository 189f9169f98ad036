#ifndef VYX_PUBLISHER_TEXTS_H
#define VYX_PUBLISHER_TEXTS_H

#include <string>
#include <vector>

namespace vyx {
namespace publisher_texts {

// Descriptions that modes 1 to 3 cycle through by sample id.
inline const std::vector<std::string>& SampleDescriptions() {
  static const std::vector<std::string> descriptions{"Short description", "Not so short description",
                                                     "Very looooooooooooooooooooong description"};
  return descriptions;
}

const char* const QUIT = "Quit VyxPublisherSimulator";
const char* const STOPPED = "VyxPublisherSimulator stopped";

}  // namespace publisher_texts
}  // namespace vyx

#endif
