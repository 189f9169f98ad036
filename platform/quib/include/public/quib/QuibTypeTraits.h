#ifndef QUIB_QUIB_TYPE_TRAITS_H
#define QUIB_QUIB_TYPE_TRAITS_H

#include <type_traits>

namespace tavo {
namespace quib {

// Names by which the framework finds the binding of an interface or value type. Declared
// only: each interface library specialises the whole class for its types and defines the two
// members as exported data, e.g.
//   template <> struct QuibTypeTraits<DataPacket, true> {
//     static const char* const name;          // "tavo_vyx_datatransfer_DataPacket"
//     static const char* const libraryName;   // "vyxdatatransfericd"
//   };
// IsSynchronousService is false only for the asynchronous service forms.
template <class T, bool IsSynchronousService = true>
struct QuibTypeTraits;

namespace detail {
template <class T, bool S, class = void>
struct HasQuibTypeTraits : std::false_type {};
template <class T, bool S>
struct HasQuibTypeTraits<T, S, std::void_t<decltype(QuibTypeTraits<T, S>::name)>> : std::true_type {};
}  // namespace detail

// The traits of T: the <T, true> specialisation when there is one, else <T, false>.
template <class T>
using TraitsOf = QuibTypeTraits<T, detail::HasQuibTypeTraits<T, true>::value>;

}  // namespace quib
}  // namespace tavo

#endif
