#ifndef VYX_PYTHON_PYTHON_REFERENCE_H
#define VYX_PYTHON_PYTHON_REFERENCE_H

#include <Python.h>

#include <memory>

namespace vyx_python {

// Whether the interpreter runs: started and not ending.
bool InterpreterRunning();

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

// A new strong reference to the object, shared by the copies. The last copy drops it under the
// GIL on whatever thread lets it go, or leaks it when the interpreter no longer runs. The caller
// holds the GIL.
std::shared_ptr<PyObject> SharedReference(PyObject* object);

}  // namespace vyx_python

#endif
