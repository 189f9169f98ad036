// The image widget's remote commands.
#include "vyx/VyxLogger.h"
#include "vyx/widgets/vyxImageWidget.hpp"

// Each command is logged, then answered with one reply through remote_response_signal that echoes
// the command between quotes; the arguments are not read.
void VyxImageWidget::ProcessRemoteCommand(const std::string& command, const std::vector<std::string>&) {
  logText(vyx::VyxLogger::VYX_INFO, "VyxImageWidget: Remote command " + QString::fromStdString(command));
  remote_response_signal("ERROR: Unknown command '" + command + "'");
}

void VyxImageWidget::CancelRemoteCommand() {}
