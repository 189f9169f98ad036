#ifndef VYX_SUBSCRIBER_TEXTS_H
#define VYX_SUBSCRIBER_TEXTS_H

namespace vyx {
namespace subscriber_texts {

// Prefixes of the lines about one sample, by mode.
const char* const IMAGE_MODE = "VyxSubscriberSimulator";
const char* const OSCILLOSCOPE_MODE = "VyxSubscriberSimulatorOsc";
const char* const MULTIDIM_MODE = "VyxSubscriberSimulatorMultiDim";

}  // namespace subscriber_texts
}  // namespace vyx

#endif
