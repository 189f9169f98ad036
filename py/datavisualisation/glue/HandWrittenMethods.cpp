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
    error.restore();
  } catch (const py::cast_error& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  }
  return false;
}

void ConnectRemoteResponseSignal(RemoteResponseSignal& signal, PyObject* callable) {
  RunNative([&] { signal.connect(PySlot(callable)); });
}

bool IsStringIterable(PyObject* object) {
  if (PySequence_Check(object)) {
    const Py_ssize_t size = PySequence_Size(object);
    if (size < 0) {
      PyErr_Clear();
      return false;
    }
    for (Py_ssize_t index = 0; index < size; ++index) {
      PyObject* item = PySequence_GetItem(object, index);
      const bool is_text = item != nullptr && PyUnicode_Check(item);
      Py_XDECREF(item);
      if (!is_text) {
        PyErr_Clear();
        return false;
      }
    }
    return true;
  }
  PyObject* iterator = PyObject_GetIter(object);
  if (iterator == nullptr) {
    PyErr_Clear();
    return false;
  }
  Py_DECREF(iterator);
  return true;
}

}  // namespace vyx_python
