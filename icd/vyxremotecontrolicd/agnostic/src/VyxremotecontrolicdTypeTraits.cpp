/*
 * Defines the name and libraryName strings of the remote-control type traits, one pair for each
 * type in VYX_REMOTECONTROL_TRAIT_TYPES.
 */
#include "vyx/icd/remotecontrol/VyxremotecontrolicdTypeTraits.h"

#define VYX_REMOTECONTROL_DEFINE_TRAITS(TYPE, IS_SYNCHRONOUS_SERVICE)                                       \
  const char* const QuibTypeTraits<::tavo::vyx::remotecontrol::TYPE, IS_SYNCHRONOUS_SERVICE>::name =        \
      "tavo_vyx_remotecontrol_" #TYPE;                                                                      \
  const char* const QuibTypeTraits<::tavo::vyx::remotecontrol::TYPE, IS_SYNCHRONOUS_SERVICE>::libraryName = \
      "vyxremotecontrolicd";

namespace tavo {
namespace quib {
// Must expand inside tavo::quib, because the macro names QuibTypeTraits without a namespace.
VYX_REMOTECONTROL_TRAIT_TYPES(VYX_REMOTECONTROL_DEFINE_TRAITS)
}  // namespace quib
}  // namespace tavo
