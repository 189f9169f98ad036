#ifndef VYX_ICD_RUX_RESULT_FILL_H
#define VYX_ICD_RUX_RESULT_FILL_H

#include <string>
#include <vector>

#include "vyx/icd/rux/ListConversion.h"

namespace tavo {
namespace vyx {
namespace icd {

template <class Out, class Value>
void assignRetval(Out* out, const Value& value) {
  out->set_retval(value);
}
template <class Out>
void assignRetval(Out* out, const std::vector<std::string>& value) {
  fillList(out->mutable_retval(), value);
}

// Puts an operation's result into the member of the wire return union that `member` selects
// (an empty member for an operation without result).
template <class Return, class Out>
struct ResultFiller {
  Out* (Return::*member)();
  void operator()(Return& ret) const { (ret.*member)(); }
  template <class Value>
  void operator()(Return& ret, const Value& value) const {
    assignRetval((ret.*member)(), value);
  }
};

template <class Return, class Out>
ResultFiller<Return, Out> resultInto(Out* (Return::*member)()) {
  return ResultFiller<Return, Out>{member};
}

}  // namespace icd
}  // namespace vyx
}  // namespace tavo

#endif
