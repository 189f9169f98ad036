#ifndef VYX_DATA_TRANSFER_FACTORY_H
#define VYX_DATA_TRANSFER_FACTORY_H

#include <log4cplus/logger.h>

#include <memory>

#include "vyx/VyxDataPublisher.h"
#include "vyx/VyxDataSubscriber.h"

namespace vyx {

class VyxLogger;

// Creates publishers and subscribers; the caller owns them. A constructor's error reaches the
// caller.
class VyxDataTransferFactory {
 public:
  VyxDataTransferFactory() = delete;

  static std::unique_ptr<VyxDataPublisher> CreatePublisher(VyxLogger* logger);
  static std::unique_ptr<VyxDataPublisher> CreatePublisher(const log4cplus::Logger& logger);
  static std::unique_ptr<VyxDataSubscriber> CreateSubscriber(VyxLogger* logger);
  static std::unique_ptr<VyxDataSubscriber> CreateSubscriber(const log4cplus::Logger& logger);
};

}  // namespace vyx

#endif
