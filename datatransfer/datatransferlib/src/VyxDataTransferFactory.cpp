/*
 * Builds publishers and subscribers around the logger that the caller hands over, either a
 * VyxLogger pointer or a log4cplus logger, and gives each new object to the caller, who owns it
 * from then on.
 */
#include "vyx/VyxDataTransferFactory.h"

namespace vyx {

std::unique_ptr<VyxDataPublisher> VyxDataTransferFactory::CreatePublisher(VyxLogger* logger) {
  return std::make_unique<VyxDataPublisher>(logger);
}

std::unique_ptr<VyxDataPublisher> VyxDataTransferFactory::CreatePublisher(const log4cplus::Logger& logger) {
  return std::make_unique<VyxDataPublisher>(logger);
}

std::unique_ptr<VyxDataSubscriber> VyxDataTransferFactory::CreateSubscriber(VyxLogger* logger) {
  return std::make_unique<VyxDataSubscriber>(logger);
}

std::unique_ptr<VyxDataSubscriber> VyxDataTransferFactory::CreateSubscriber(const log4cplus::Logger& logger) {
  return std::make_unique<VyxDataSubscriber>(logger);
}

}  // namespace vyx
