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

void ReleaseCallable(py::object* callable) {
  if (InterpreterRunning()) {
    GilHold gil;
    delete callable;
  } else {
    // After the interpreter ended a reference can no longer be dropped: leak it.
    callable->release();
    delete callable;
  }
}

}  // namespace

PySlot::PySlot(PyObject* callable)
    : callable(new py::object(py::reinterpret_borrow<py::object>(callable)), ReleaseCallable) {}

void PySlot::operator()(const std::string& reply) const {
  if (!InterpreterRunning()) {
    return;
  }
  GilHold gil;
  try {
    (*callable)(py::str(reply));
  } catch (py::error_already_set& error) {
    error.discard_as_unraisable(*callable);
  }
}

}  // namespace vyx_python
