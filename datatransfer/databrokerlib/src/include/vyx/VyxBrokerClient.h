#ifndef VYX_BROKER_CLIENT_H
#define VYX_BROKER_CLIENT_H

#include <cstdint>
#include <memory>
#include <string>

#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"

namespace vyx {

// A synchronous client of the broker service at `uri` ("<broker URI>/broker/Broker1"), with
// the reply time in seconds. It connects in the background. Throws for an invalid URI or a
// scheme without middleware.
std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> CreateBrokerClient(const std::string& uri,
                                                                                        int32_t reply_time_s);

// Waits at most `seconds` for the client's connection; true when connected.
bool WaitForConnection(tavo::vyx::datatransfer::DataBrokerRegistrationSync& client, int seconds);

}  // namespace vyx

#endif
