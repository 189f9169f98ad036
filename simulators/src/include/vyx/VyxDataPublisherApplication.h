#ifndef VYX_DATA_PUBLISHER_APPLICATION_H
#define VYX_DATA_PUBLISHER_APPLICATION_H

namespace vyx {

// A program that publishes one data stream.
class VyxDataPublisherApplication {
 public:
  virtual ~VyxDataPublisherApplication() = default;
  // Publishes until stopped; gives the program's exit status.
  virtual int Run() = 0;
};

}  // namespace vyx

#endif
