#ifndef VYX_DATA_ACQUISITION_H
#define VYX_DATA_ACQUISITION_H

#include <boost/signals2/connection.hpp>

#include <memory>
#include <mutex>
#include <string>

#include "vyx/SignalTypes.h"

namespace vyx {

class VyxLogger;
class VyxDataSubscriber;
struct DataSample;

// Connects one image buffer to one data stream: subscribes through the data-transfer library
// and raises its data-available signal for every sample read, on the subscriber's reader thread.
// During the signal get_DataSample() gives the sample. The sample stays the acquisition's: every
// sample is read into the same one, so that a stream of large samples takes no fresh pages for
// each; a listener uses it only during the signal.
//
// The operations are virtual so that the image buffer reaches the class only through the
// object that CreateDataAcquisition() made (none in builds without the data-transfer library).
class DataAcquisition {
 public:
  DataAcquisition();
  // Detaches when attached, so that the subscriber stops reading and leaves the broker.
  virtual ~DataAcquisition();
  DataAcquisition(const DataAcquisition&) = delete;
  DataAcquisition& operator=(const DataAcquisition&) = delete;

  virtual void set_logger(VyxLogger* logger);

  // data_stream_id: "<broker URI> <stream> [<remote broker URI>]", separated by blanks. An attached
  // stream is detached first; a failed registration leaves the object detached.
  virtual void AttachDataStream(std::string data_stream_id);
  virtual void DetachDataStream(std::string data_stream_id);
  // From another thread: ends the AttachDataStream that runs soon, and every one that starts
  // until AllowAttach, at once; each leaves the object detached, its failure "cancelled" (an owner
  // that started an attach elsewhere cannot tell whether it has begun yet).
  virtual void CancelAttach();
  virtual void AllowAttach();
  virtual void ProcessNewData();

  virtual signal_t* DataAvailableSignal();
  // The attached stream's events, on the subscriber's threads.
  virtual stream_event_signal_t* StreamEventSignal();
  virtual DataSample* get_DataSample();
  virtual bool get_AttachedToStream() const;
  virtual std::string get_CurrentStreamId() const;
  // Why the last AttachDataStream failed, in a few words; empty after a success.
  virtual std::string get_AttachFailure() const;

 private:
  void dropSubscriber();
  // The subscriber whose registration CancelAttach ends, while it registers.
  void beginRegistration(VyxDataSubscriber* registering_subscriber);
  // True when the attach was cancelled meanwhile.
  bool endRegistration();

  VyxLogger* logger;
  signal_t data_available_signal;
  stream_event_signal_t stream_event_signal;
  std::string attach_failure;
  DataSample* data_sample;  // kept_sample while the signal is raised, else null
  std::unique_ptr<DataSample> kept_sample;
  std::unique_ptr<VyxDataSubscriber> subscriber;
  bool attached_to_stream;
  std::string current_stream_id;
  boost::signals2::connection connection;
  boost::signals2::connection event_connection;
  std::mutex cancel_mutex;  // attach_cancelled and registering
  bool attach_cancelled = false;
  VyxDataSubscriber* registering = nullptr;
};

// A new data acquisition, or null when the library was built without the data-transfer library.
std::unique_ptr<DataAcquisition> CreateDataAcquisition();

}  // namespace vyx

#endif
