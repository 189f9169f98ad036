#ifndef VYX_PYTHON_HAND_WRITTEN_METHODS_H
#define VYX_PYTHON_HAND_WRITTEN_METHODS_H

// The methods added by hand to the generated widget wrappers. Each runs with the GIL held and
// reports a failure as the pending Python error.

#include <Python.h>

#include <boost/signals2/signal.hpp>

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "glue/KeepAlive.h"
#include "vyx/python/TextArguments.h"

namespace vyx {
class VyxLogger;
}

namespace vyx_python {

using RemoteResponseSignal = boost::signals2::signal<void(const std::string&)>;

// Runs a native call; a native exception leaves it as RuntimeError.
template <class Call>
void RunNative(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "unknown native exception");
  }
}

// None gives null; a logger of VyxUtils gives its native logger. Otherwise the Python error is
// set (the failed import of VyxUtils, or RuntimeError for any other object) and false returned.
bool LoggerFromPython(PyObject* object, vyx::VyxLogger** logger);

// set_logger(logger) of the image and the data-stream widget; the widget's logger stays when the
// argument does not convert. The widget keeps every logger it was given alive until it is
// destroyed: it may still log through an earlier one (an attach running on its own thread keeps
// the logger it started with), and a script need not hold on to it.
template <class Widget>
void SetLogger(Widget& widget, PyObject* object) {
  vyx::VyxLogger* logger = nullptr;
  if (LoggerFromPython(object, &logger)) {
    if (logger != nullptr) KeepAliveWith(widget, object);
    RunNative([&] { widget.set_logger(logger); });
  }
}

// Calls the object with every reply, after the slots connected before; the connection lasts as
// long as the signal.
void ConnectRemoteResponseSignal(RemoteResponseSignal& signal, PyObject* callable);

// Runs the command on the widget's thread of the caller, holding the GIL, so that a reply emitted
// at once reaches the Python slots before this returns. Arguments that do not convert raise (see
// TextArguments.h) and run nothing.
template <class Widget>
void CallProcessRemoteCommand(Widget& widget, PyObject* command_object, PyObject* arguments_object) {
  static const char* const method = "vyxWidgets.VyxImageWidget.CallProcessRemoteCommand";
  std::string command;
  std::vector<std::string> arguments;
  if (!TextArgument(command_object, method, 1, &command) ||
      !TextListArgument(arguments_object, method, 2, &arguments)) {
    return;
  }
  RunNative([&] { widget.ProcessRemoteCommand(command, arguments); });
}

}  // namespace vyx_python

#endif
