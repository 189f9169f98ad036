#ifndef VYX_DATA_PUBLISHER_H
#define VYX_DATA_PUBLISHER_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vyx/VyxDataTransferLib.h"

namespace vyx {

class VyxMemoryAccessor;

// Publishing side of the data-transfer library: registers one stream at a broker, writes its
// samples into the stream's ring and announces them. Keeps a heartbeat while registered and
// registers again by itself when the broker connection comes back, and when the broker
// answers its heartbeat that it dropped the stream.
//
// Calling order: SetQoS, SetBufferSize, RegisterPublisher (go on only after 1), set_topic_id,
// per sample WriteData then PublishData, UnregisterPublisher, destruction.
class VyxDataPublisher : public VyxDataTransferLib {
 public:
  // Broker calls of samples sent and not yet answered, at most.
  static constexpr size_t MAX_CALLS_IN_FLIGHT = 64;

  explicit VyxDataPublisher(VyxLogger* vyx_logger);
  explicit VyxDataPublisher(const log4cplus::Logger& log4cplus_logger);
  // Unregisters (when this object holds the registration) and closes the ring.
  ~VyxDataPublisher() override;

  // Largest data size of one sample in bytes and number of ring slots (both at least 1).
  void SetBufferSize(int max_sample_size, int number_samples);
  // 1 when registered and the ring is open; -1 or the broker's negative answer otherwise.
  int RegisterPublisher(std::string uri, std::string dsi, bool compute_crc) override;
  void set_topic_id(int id);

  // Writes one sample and counts it at the broker. False when nothing was written: not
  // registered or not connected, or the ring refused the sample. The broker's statistics call
  // does not wait for its reply (see PublishData).
  bool WriteData(int32_t sample_id, const std::vector<unsigned char>& datavec,
                 const std::vector<unsigned char>& metadatavec);
  bool WriteData(int32_t sample_id, const uint8_t* data, int32_t data_size, const uint8_t* metadata,
                 int32_t metadata_size);
  // Announces a new sample to the broker (while registered and connected). The statistics
  // call and the announcement go out on a client of their own without waiting for their
  // replies, in the order of the calls; failures are logged as their replies come in (seen at
  // the next call, or at unregistration, which waits for them first). At most
  // MAX_CALLS_IN_FLIGHT are unanswered: a further call waits for the oldest reply (or its
  // time-out). Without that client (it did not connect) both calls wait for their replies.
  void PublishData() override;
  // The broker's answer, or -1 when this object holds no registration or is not connected.
  // Stops the heartbeat and the connection handling in any case.
  int UnregisterPublisher() override;
  // True while registered and the broker connection is up.
  bool get_connected_to_broker() const;

 protected:
  void LoadDefaults();
  void ReadIni();
  void OnConnectionLost() override;
  bool HoldsRegistration() const override;
  RetryEnd Reregister() override;
  std::string Name() const override { return "VyxDataPublisher"; }

  int topic_id;

 private:
  // Defaults, then "datatransferlib.ini" (both constructors).
  void Configure();
  void Init();
  void PrintConfigValues();
  void PrintParameters();
  int Register();
  void CreateAccessor();
  // The client of the calls sent without waiting; none when it does not connect.
  void OpenCallsInFlight();
  // Sends one call of a sample on the client of the calls in flight (or waits for it on the
  // broker client when there is none); `where` names the caller in a failure's log lines.
  void Send(const char* where,
            const std::function<tavo::quib::future<void>(tavo::vyx::datatransfer::DataBrokerRegistrationAsync&)>& call,
            const std::function<void(tavo::vyx::datatransfer::DataBrokerRegistrationSync&)>& wait_call);
  // Logs the failures among the replies that came in; with `all`, waits for every reply (each
  // at most the reply time).
  void CollectReplies(bool all);

  struct CallsInFlight;

  std::unique_ptr<VyxMemoryAccessor> memory_accessor;
  std::unique_ptr<CallsInFlight> calls_in_flight;
  std::string shm_id;
  std::string broker_uri;
  std::string data_stream_identifier;
  int writer_index;
  int max_data_sample_size;
  int number_of_samples;
  bool compute_checksum;
  std::string publishing_uri;
  // The broker holds a registration that this object made (set by an answer 1, cleared by
  // unregistration and by a failed re-registration).
  std::atomic<bool> registered;
  // Attempts of a re-registration whose calls fail (a refusal ends it at once).
  const int32_t REREGISTER_ATTEMPTS = 10;
};

}  // namespace vyx

#endif
