/*
 * Ties Python reference counts to shared_ptr, whose deleter takes the GIL itself.
 */
#include "glue/PythonReference.h"

namespace vyx_python {

namespace {

void Release(PyObject* object) {
  if (InterpreterRunning()) {
    GilHold gil;
    Py_DECREF(object);
  }
}

}  // namespace

bool InterpreterRunning() { return Py_IsInitialized() && !_Py_IsFinalizing(); }

std::shared_ptr<PyObject> SharedReference(PyObject* object) {
  // Balances the one decrement in Release, which runs when the last copy goes.
  Py_INCREF(object);
  return std::shared_ptr<PyObject>(object, Release);
}

}  // namespace vyx_python
