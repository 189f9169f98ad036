#ifndef VYX_ICD_DATATRANSFER_VYXDATATRANSFERICD_H
#define VYX_ICD_DATATRANSFER_VYXDATATRANSFERICD_H

// The whole data-transfer interface: value types, the broker service in its four forms and
// their type traits.
#include "vyx/icd/datatransfer/AsyncDataBrokerRegistration.h"
#include "vyx/icd/datatransfer/DataBrokerRegistration.h"
#include "vyx/icd/datatransfer/DataBrokerRegistrationAsync.h"
#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"
#include "vyx/icd/datatransfer/DataPacket.h"
#include "vyx/icd/datatransfer/NotificationSample.h"
#include "vyx/icd/datatransfer/NotificationType.h"
#include "vyx/icd/datatransfer/Sample.h"
#include "vyx/icd/datatransfer/VyxdatatransfericdTypeTraits.h"

#endif
