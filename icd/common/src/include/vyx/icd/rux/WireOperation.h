#ifndef VYX_ICD_RUX_WIRE_OPERATION_H
#define VYX_ICD_RUX_WIRE_OPERATION_H

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <quib/Future.h>

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "vyx/icd/rux/WireField.h"

namespace tavo {
namespace vyx {
namespace icd {

// The call union of an interface's request message (its field `data`), and the return union
// of its reply message.
template <class Request>
using CallOf = std::remove_pointer_t<decltype(std::declval<Request&>().mutable_data())>;
template <class Reply>
using ReturnOf = std::remove_pointer_t<decltype(std::declval<Reply&>().mutable_data())>;

// Name of the member of `message`'s (first) oneof that is set; empty when none is.
inline const std::string& setMemberName(const google::protobuf::Message& message) {
  static const std::string none;
  const google::protobuf::OneofDescriptor* oneof = message.GetDescriptor()->oneof_decl(0);
  const google::protobuf::FieldDescriptor* member =
      oneof ? message.GetReflection()->GetOneofFieldDescriptor(message, oneof) : nullptr;
  return member ? member->name() : none;
}

template <class Call, class Return, class Method>
class WireOperation;

// How the operation `future<R> Service::name(Params...)` travels in the interface's wire unions
// Call and Return: as their members named as the operation; the call member's message holds
// the parameters as its fields 1, 2, ..., the return member's message the result as its field
// "retval" (no field for R = void). The schema is checked once, when the operation is looked up.
template <class Call, class Return, class Service, class R, class... Params>
class WireOperation<Call, Return, ::tavo::quib::future<R> (Service::*)(Params...)> {
 public:
  using Result = R;
  using Arguments = std::tuple<std::decay_t<Params>...>;

  // Throws std::logic_error naming the operation when the schema does not match it.
  explicit WireOperation(const std::string& name)
      : callMember_(unionMember(Call::descriptor(), name)), returnMember_(unionMember(Return::descriptor(), name)) {
    const google::protobuf::Descriptor& in = *callMember_->message_type();
    if (in.field_count() != static_cast<int>(sizeof...(Params))) mismatch(name, "parameters");
    findParameters(in, name, std::index_sequence_for<Params...>());
    const google::protobuf::Descriptor& out = *returnMember_->message_type();
    if constexpr (std::is_void<R>::value) {
      if (out.field_count() != 0) mismatch(name, "result");
    } else {
      retval_ = out.FindFieldByName("retval");
      if (out.field_count() != 1 || !retval_ || !fieldCarries<R>(*retval_)) {
        mismatch(name, "result");
      }
    }
  }

  // Sets the operation's member of `call` to the arguments.
  void fillCall(Call& call, const std::decay_t<Params>&... arguments) const {
    fillIn(*call.GetReflection()->MutableMessage(&call, callMember_), std::index_sequence_for<Params...>(),
           arguments...);
  }

  // The arguments in the operation's member of `call`.
  Arguments arguments(const Call& call) const {
    return argumentsIn(call.GetReflection()->GetMessage(call, callMember_), std::index_sequence_for<Params...>());
  }

  // Sets the operation's member of `ret` to the result (to an empty member for R = void).
  template <class... Value>
  void fillReturn(Return& ret, const Value&... value) const {
    static_assert(sizeof...(Value) == (std::is_void<R>::value ? 0 : 1), "one result, or none");
    [[maybe_unused]] google::protobuf::Message& out = *ret.GetReflection()->MutableMessage(&ret, returnMember_);
    (writeField(out, *retval_, value), ...);
  }

  // The result in `ret`: the result type's default (empty text, 0, false, empty list) when
  // `ret` is null or holds another operation's member.
  template <class T = R>
  T result(const Return* ret) const {
    if (!ret ||
        ret->GetReflection()->GetOneofFieldDescriptor(*ret, returnMember_->containing_oneof()) != returnMember_) {
      return T();
    }
    return readField<T>(ret->GetReflection()->GetMessage(*ret, returnMember_), *retval_);
  }

 private:
  static const google::protobuf::FieldDescriptor* unionMember(const google::protobuf::Descriptor* unionMessage,
                                                              const std::string& name) {
    const google::protobuf::FieldDescriptor* member = unionMessage->FindFieldByName(name);
    if (!member || !member->containing_oneof() || !member->message_type()) {
      mismatch(name, unionMessage->name() + " member");
    }
    return member;
  }

  template <std::size_t... I>
  void findParameters([[maybe_unused]] const google::protobuf::Descriptor& in, [[maybe_unused]] const std::string& name,
                      std::index_sequence<I...>) {
    (findParameter<I, std::decay_t<Params>>(in, name), ...);
  }
  template <std::size_t I, class T>
  void findParameter(const google::protobuf::Descriptor& in, const std::string& name) {
    parameters_[I] = in.FindFieldByNumber(static_cast<int>(I) + 1);
    if (!parameters_[I] || !fieldCarries<T>(*parameters_[I])) {
      mismatch(name, "parameter " + std::to_string(I + 1));
    }
  }

  template <std::size_t... I>
  void fillIn([[maybe_unused]] google::protobuf::Message& in, std::index_sequence<I...>,
              const std::decay_t<Params>&... arguments) const {
    (writeField(in, *parameters_[I], arguments), ...);
  }

  template <std::size_t... I>
  Arguments argumentsIn([[maybe_unused]] const google::protobuf::Message& in, std::index_sequence<I...>) const {
    return Arguments(readField<std::decay_t<Params>>(in, *parameters_[I])...);
  }

  [[noreturn]] static void mismatch(const std::string& name, const std::string& what) {
    throw std::logic_error("operation " + name + ": the wire schema does not match its " + what);
  }

  const google::protobuf::FieldDescriptor* callMember_;
  const google::protobuf::FieldDescriptor* returnMember_;
  std::array<const google::protobuf::FieldDescriptor*, sizeof...(Params)> parameters_{};
  const google::protobuf::FieldDescriptor* retval_ = nullptr;
};

// The wire form of the operation `Method` (a member function pointer such as
// &AsyncDataBrokerRegistration::get_shm_id) named `name`, looked up and checked once.
template <class Call, class Return, auto Method>
const WireOperation<Call, Return, decltype(Method)>& wireOperation(const char* name) {
  static const WireOperation<Call, Return, decltype(Method)> operation(name);
  return operation;
}

}  // namespace icd
}  // namespace vyx
}  // namespace tavo

#endif
