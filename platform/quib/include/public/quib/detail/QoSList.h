#ifndef QUIB_DETAIL_QOS_LIST_H
#define QUIB_DETAIL_QOS_LIST_H

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace tavo {
namespace quib {
namespace detail {

// A list of QoS settings of one kind (request/reply or publish/subscribe). Written as
// {ReplyTime(3000)} or {Latency(10000), Deadline(10000)}; items are shared and immutable.
template <class Base>
class QoSList {
 public:
  class Item {
   public:
    template <class Q, class = std::enable_if_t<std::is_base_of<Base, Q>::value>>
    Item(const Q& qos) : ptr_(std::make_shared<Q>(qos)) {}           // NOLINT: implicit by design
    Item(std::shared_ptr<const Base> qos) : ptr_(std::move(qos)) {}  // NOLINT
    const std::shared_ptr<const Base>& get() const { return ptr_; }

   private:
    std::shared_ptr<const Base> ptr_;
  };

  QoSList() = default;
  QoSList(std::initializer_list<Item> items) {
    for (const auto& item : items) add(item.get());
  }
  void add(std::shared_ptr<const Base> qos) {
    if (qos) items_.push_back(std::move(qos));
  }
  // The first item of type Q, or null.
  template <class Q>
  const Q* find() const {
    for (const auto& item : items_) {
      if (auto q = dynamic_cast<const Q*>(item.get())) return q;
    }
    return nullptr;
  }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  typename std::vector<std::shared_ptr<const Base>>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<std::shared_ptr<const Base>>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<std::shared_ptr<const Base>> items_;
};

// Base of the QoS settings of one kind; Self is that kind's base class.
template <class Self>
class QoSBase {
 public:
  virtual ~QoSBase() = default;
  static const QoSList<Self> DEFAULT;  // empty list: framework defaults
};
template <class Self>
const QoSList<Self> QoSBase<Self>::DEFAULT{};

}  // namespace detail
}  // namespace quib
}  // namespace tavo

#endif
