/*
 * Carries one native reply into Python: check the interpreter, take the GIL, then convert and
 * call.
 */
#include "glue/PySlot.h"

#include <pybind11/pybind11.h>

#include "glue/PythonReference.h"

namespace py = pybind11;

namespace vyx_python {

PySlot::PySlot(PyObject* python_callable) : callable(SharedReference(python_callable)) {}

void PySlot::operator()(const std::string& reply) const {
  // Comes first, because the GIL cannot be taken once the interpreter has ended.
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
