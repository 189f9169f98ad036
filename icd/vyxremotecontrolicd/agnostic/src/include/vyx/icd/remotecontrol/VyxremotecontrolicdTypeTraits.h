#ifndef VYX_ICD_REMOTECONTROL_TYPE_TRAITS_H
#define VYX_ICD_REMOTECONTROL_TYPE_TRAITS_H

#include <quib/QuibTypeTraits.h>

// Names by which the framework finds the bindings of the remote-control interface:
// "tavo_vyx_remotecontrol_" followed by the type's name, in the library "vyxremotecontrolicd". The
// values are exported data of libquib-icd-vyxremotecontrolicd.

namespace tavo {
namespace vyx {
namespace remotecontrol {
class AsyncRemoteControlRegistration;
class RemoteControlRegistrationAsync;
class RemoteControlRegistrationSync;
class RemoteControlRegistration;
}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

// X(type, IsSynchronousService) for each type of the interface.
#define VYX_REMOTECONTROL_TRAIT_TYPES(X)   \
  X(AsyncRemoteControlRegistration, false) \
  X(RemoteControlRegistrationAsync, true)  \
  X(RemoteControlRegistrationSync, true)   \
  X(RemoteControlRegistration, true)

#define VYX_REMOTECONTROL_DECLARE_TRAITS(TYPE, IS_SYNCHRONOUS_SERVICE)              \
  template <>                                                                       \
  struct QuibTypeTraits<::tavo::vyx::remotecontrol::TYPE, IS_SYNCHRONOUS_SERVICE> { \
    static const char* const name;                                                  \
    static const char* const libraryName;                                           \
  };

namespace tavo {
namespace quib {
VYX_REMOTECONTROL_TRAIT_TYPES(VYX_REMOTECONTROL_DECLARE_TRAITS)
}  // namespace quib
}  // namespace tavo

#undef VYX_REMOTECONTROL_DECLARE_TRAITS

#endif
