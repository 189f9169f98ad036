#ifndef VYX_ICD_REMOTECONTROL_VYXREMOTECONTROLICD_H
#define VYX_ICD_REMOTECONTROL_VYXREMOTECONTROLICD_H

// The whole remote-control interface: the service in its four forms and their type traits.
#include "vyx/icd/remotecontrol/AsyncRemoteControlRegistration.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistration.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistrationAsync.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistrationSync.h"
#include "vyx/icd/remotecontrol/VyxremotecontrolicdTypeTraits.h"

#endif
