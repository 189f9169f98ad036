/*
 * Turns Python arguments into native ones for the widget wrappers: a logger object into its native
 * pointer, a callable into a slot on a signal.
 */
#include "glue/HandWrittenMethods.h"

#include <pybind11/pybind11.h>

#include "glue/PySlot.h"
#include "vyx/VyxLogger.h"

namespace py = pybind11;

namespace vyx_python {

bool LoggerFromPython(PyObject* object, vyx::VyxLogger** logger) {
  try {
    // The import registers the native logger type with pybind11.
    py::module_ utilities = py::module_::import("VyxUtils");
    py::handle argument(object);
    *logger = argument.is_none() ? nullptr : argument.cast<vyx::VyxLogger*>();
    return true;
  } catch (py::error_already_set& error) {
    // Makes the caught exception the pending Python error again, with its type and traceback.
    error.restore();
  } catch (const py::cast_error& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  }
  return false;
}

void ConnectRemoteResponseSignal(RemoteResponseSignal& signal, PyObject* callable) {
  RunNative([&] { signal.connect(PySlot(callable)); });
}

}  // namespace vyx_python
