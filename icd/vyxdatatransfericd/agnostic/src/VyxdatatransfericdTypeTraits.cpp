/*
 * Defines the name and library name strings of the data transfer types' traits, one pair for each
 * entry of the included type list.
 */
#include "vyx/icd/datatransfer/VyxdatatransfericdTypeTraits.h"

// TYPE is stringized as written, so a type Foo gets the name "tavo_vyx_datatransfer_Foo"; renaming
// a type therefore changes its string too.
#define VYX_DATATRANSFER_DEFINE_TRAITS(TYPE, IS_SYNCHRONOUS_SERVICE)                                       \
  const char* const QuibTypeTraits<::tavo::vyx::datatransfer::TYPE, IS_SYNCHRONOUS_SERVICE>::name =        \
      "tavo_vyx_datatransfer_" #TYPE;                                                                      \
  const char* const QuibTypeTraits<::tavo::vyx::datatransfer::TYPE, IS_SYNCHRONOUS_SERVICE>::libraryName = \
      "vyxdatatransfericd";

namespace tavo {
namespace quib {
// Expanded inside tavo::quib because the macro names QuibTypeTraits unqualified.
VYX_DATATRANSFER_TRAIT_TYPES(VYX_DATATRANSFER_DEFINE_TRAITS)
}  // namespace quib
}  // namespace tavo
