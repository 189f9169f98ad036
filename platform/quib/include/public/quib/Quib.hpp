#ifndef QUIB_QUIB_HPP
#define QUIB_QUIB_HPP

// Everything a user of the framework needs.
#include <quib/Future.h>
#include <quib/LoadQuib.h>
#include <quib/QuibException.h>
#include <quib/rr/ClientRrEntity.h>
#include <quib/util/QoSUtil.h>

#endif
