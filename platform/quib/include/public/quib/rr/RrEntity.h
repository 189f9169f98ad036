#ifndef QUIB_RR_RR_ENTITY_H
#define QUIB_RR_RR_ENTITY_H

namespace tavo {
namespace quib {
namespace rr {

// Virtual base of every request/reply interface form (services and clients).
class RrEntity {
 public:
  virtual ~RrEntity() = default;
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
