#ifndef VYX_DATA_SUBSCRIBER_APPLICATION_H
#define VYX_DATA_SUBSCRIBER_APPLICATION_H

namespace vyx {

// A program that subscribes to one data stream.
class VyxDataSubscriberApplication {
 public:
  virtual ~VyxDataSubscriberApplication() = default;
  // Receives until stopped; gives the program's exit status.
  virtual int Run() = 0;
  // Slot of the data-available signal.
  virtual void ProcessNewData() = 0;
};

}  // namespace vyx

#endif
