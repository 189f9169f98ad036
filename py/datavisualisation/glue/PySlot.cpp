#include "glue/PySlot.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace vyx_python {

namespace {

bool InterpreterRunning() { return Py_IsInitialized() && !_Py_IsFinalizing(); }

// Holds the GIL for its scope; works on threads Python never saw and on one that holds it already.
class GilHold {
 public:
  GilHold() : state(PyGILState_Ensure()) {}
  ~GilHold() { PyGILState_Release(state); }
  GilHold(const GilHold&) = delete;
  GilHold& operator=(const GilHold&) = delete;

 private:
  PyGILState_STATE state;
};

// After the interpreter ended a reference can no longer be dropped: it leaks.
void ReleaseCallable(PyObject* callable) {
  if (InterpreterRunning()) {
    GilHold gil;
    Py_DECREF(callable);
  }
}

PyObject* NewReference(PyObject* object) {
  Py_INCREF(object);
  return object;
}

}  // namespace

PySlot::PySlot(PyObject* python_callable) : callable(NewReference(python_callable), ReleaseCallable) {}

void PySlot::operator()(const std::string& reply) const {
  if (!InterpreterRunning()) {
    return;
  }
  GilHold gil;
  try {
    py::handle(callable.get())(py::str(reply));
  } catch (py::error_already_set& error) {
    error.discard_as_unraisable(py::reinterpret_borrow<py::object>(callable.get()));
  }
}

}  // namespace vyx_python
