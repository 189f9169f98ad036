# libvyx-databroker: the broker service, its stream endpoints, its client of remote brokers, its
# start-up and its heap policy, with the segment manager, the memory accessor, the logger and the
# command-line units compiled in.

add_library(vyx-databroker SHARED
  src/VyxBrokerClient.cpp
  src/VyxBrokerConfig.cpp
  src/VyxBrokerHeap.cpp
  src/VyxClient.cpp
  src/VyxConnectionManager.cpp
  src/VyxConnectionManagerPublishers.cpp
  src/VyxConnectionManagerRemoteNotices.cpp
  src/VyxConnectionManagerSubscribers.cpp
  src/VyxDataBroker.cpp
  src/VyxDataConsumer.cpp
  src/VyxDataProducer.cpp
  src/VyxProducerConsumerBase.cpp
  src/VyxPublisher.cpp
  src/VyxStreamForwarder.cpp
  src/VyxStreamRecords.cpp
  src/VyxUsedPorts.cpp)
target_include_directories(vyx-databroker PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src/include)
target_link_libraries(vyx-databroker
  PUBLIC quib-icd-vyxdatatransfericd vyx-statistics vyx-sharedheaders vyx-memoryaccessor-headers
         Boost::boost Threads::Threads
  PRIVATE vyx-memorymanager-object vyx-memoryaccessor-object vyx-crc-object vyx-logger-object
          vyx-base-object
          vyx-commandlineparser-object vyx-commandlinebuilder-object rt
          quib-rux)  # the subscriptions that a data topic has taken in

add_subdirectory(brokertests)
