#ifndef VYX_ICD_RUX_RESULT_EXTRACT_H
#define VYX_ICD_RUX_RESULT_EXTRACT_H

#include <string>
#include <type_traits>
#include <vector>

#include "vyx/icd/rux/ListConversion.h"

namespace tavo {
namespace vyx {
namespace icd {

// Takes an operation's result out of a successful reply: the retval of the return union's
// member `expected`, or the result type's default (empty text, 0, false, empty list) when the
// reply holds no data or another operation's member.
template <class R, class Return, class Case, class Out>
struct ResultExtractor {
  Case expected;
  const Out& (Return::*member)() const;

  template <class Reply>
  R operator()(const Reply& reply) const {
    if (!reply.has_data() || reply.data().reply_case() != expected) return R();
    const auto& retval = (reply.data().*member)().retval();
    if constexpr (std::is_same<R, std::vector<std::string>>::value) {
      return toVector(retval);
    } else {
      return retval;
    }
  }
};

template <class R, class Return, class Case, class Out>
ResultExtractor<R, Return, Case, Out> resultFrom(Case expected,
                                                 const Out& (Return::*member)() const) {
  return ResultExtractor<R, Return, Case, Out>{expected, member};
}

}  // namespace icd
}  // namespace vyx
}  // namespace tavo

#endif
