#ifndef VYX_WIDGETS_REMOTE_REPLY_H
#define VYX_WIDGETS_REMOTE_REPLY_H

#include <string>
#include <vector>

namespace vyx_widgets {

// Numbers of a remote reply: ten significant digits in the C locale, separated by blanks.
std::string JoinNumbers(const std::vector<double>& numbers);

}  // namespace vyx_widgets

#endif
