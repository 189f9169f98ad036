#include "RemoteReply.h"

#include <QString>

namespace vyx_widgets {

std::string JoinNumbers(const std::vector<double>& numbers) {
  std::string text;
  for (double number : numbers) {
    if (!text.empty()) text += ' ';
    // QString::number ignores the process locale (a GUI program sets it from the environment).
    text += QString::number(number, 'g', 10).toStdString();
  }
  return text;
}

}  // namespace vyx_widgets
