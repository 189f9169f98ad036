#ifndef QUIB_OPCUA_PS_OPCUA_PS_ENTRY_POINTS_H
#define QUIB_OPCUA_PS_OPCUA_PS_ENTRY_POINTS_H

// The publish/subscribe entry points of an OPC UA binding, for value type T with OPC UA form ST:
//
//   extern "C" QUIB_OPCUA_ENTRY void* generated_opcua_Publisher_tavo_vyx_datatransfer_Sample(QUIB_OPCUA_PS_PARAMS) {
//     return tavo::quib::ps::newOpcUaPublisher<Sample, SampleImpl>(uri, standardQoS, quibSpecificProperties, quib);
//   }
//   ... newOpcUaSubscriber, newOpcUaMrvSubscriber; newOpcUaDataEntity<Sample, SampleImpl>() takes no parameters.

#include <quib/opcua/EntryPoints.h>
#include <quib/opcua/ps/OpcUaPublisher.h>
#include <quib/opcua/ps/OpcUaSubscriber.h>

#include <memory>

namespace tavo {
namespace quib {
namespace ps {

template <class T, class ST>
void* newOpcUaPublisher(QUIB_OPCUA_PS_PARAMS) {
  auto publisher = std::make_shared<OpcUaPublisher<T, ST>>(uri, standardQoS, quibSpecificProperties, quib);
  publisher->initialize();
  return static_cast<void*>(static_cast<Publisher<T>*>(new OpcUaPublisherDelegator<T, ST>(publisher)));
}

template <class T, class ST>
void* newOpcUaSubscriber(QUIB_OPCUA_PS_PARAMS) {
  auto subscriber = std::make_shared<OpcUaSubscriber<T, ST>>(uri, standardQoS, quibSpecificProperties, quib);
  auto delegator = std::make_unique<OpcUaSubscriberDelegator<T, ST>>(subscriber);
  subscriber->start(delegator.get());
  return static_cast<void*>(static_cast<Subscriber<T>*>(delegator.release()));
}

template <class T, class ST>
void* newOpcUaMrvSubscriber(QUIB_OPCUA_PS_PARAMS) {
  auto subscriber = std::make_shared<OpcUaMrvSubscriber<T, ST>>(uri, standardQoS, quibSpecificProperties, quib);
  auto delegator = std::make_unique<OpcUaMrvSubscriberDelegator<T, ST>>(subscriber);
  subscriber->initialize();
  return static_cast<void*>(static_cast<MrvSubscriber<T>*>(delegator.release()));
}

template <class T, class ST>
void* newOpcUaDataEntity() {
  return static_cast<void*>(static_cast<T*>(new ST()));
}

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
