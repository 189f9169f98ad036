#ifndef VYX_ICD_DATATRANSFER_TYPE_TRAITS_H
#define VYX_ICD_DATATRANSFER_TYPE_TRAITS_H

#include <quib/QuibTypeTraits.h>

// Names by which the framework finds the bindings of the data-transfer interface:
// "tavo_vyx_datatransfer_" followed by the type's name, in the library "vyxdatatransfericd". The
// values are exported data of libquib-icd-vyxdatatransfericd.

namespace tavo {
namespace vyx {
namespace datatransfer {
class AsyncDataBrokerRegistration;
class DataBrokerRegistrationAsync;
class DataBrokerRegistrationSync;
class DataBrokerRegistration;
class DataPacket;
class Sample;
class NotificationSample;
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

// X(type, IsSynchronousService) for each type of the interface.
#define VYX_DATATRANSFER_TRAIT_TYPES(X) \
  X(AsyncDataBrokerRegistration, false) \
  X(DataBrokerRegistrationAsync, true)  \
  X(DataBrokerRegistrationSync, true)   \
  X(DataBrokerRegistration, true)       \
  X(DataPacket, true)                   \
  X(Sample, true)                       \
  X(NotificationSample, true)

#define VYX_DATATRANSFER_DECLARE_TRAITS(TYPE, IS_SYNCHRONOUS_SERVICE)              \
  template <>                                                                      \
  struct QuibTypeTraits<::tavo::vyx::datatransfer::TYPE, IS_SYNCHRONOUS_SERVICE> { \
    static const char* const name;                                                 \
    static const char* const libraryName;                                          \
  };

namespace tavo {
namespace quib {
VYX_DATATRANSFER_TRAIT_TYPES(VYX_DATATRANSFER_DECLARE_TRAITS)
}  // namespace quib
}  // namespace tavo

#undef VYX_DATATRANSFER_DECLARE_TRAITS

#endif
