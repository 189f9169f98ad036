#ifndef VYX_PYTHON_PY_SLOT_H
#define VYX_PYTHON_PY_SLOT_H

#include <Python.h>

#include <memory>
#include <string>

namespace vyx_python {

// A Python callable as a slot of a native signal with one string. Copies share the callable; the
// last copy releases it under the GIL on whatever thread drops it, or leaks it when the
// interpreter is no longer running. A call takes the GIL; a Python exception (also a reply that is
// not UTF-8, or an object that cannot be called) goes to sys.unraisablehook and never reaches the
// emitter.
class PySlot {
 public:
  // Takes a new reference; the caller holds the GIL.
  explicit PySlot(PyObject* python_callable);

  void operator()(const std::string& reply) const;

 private:
  // A SharedReference, dropped by the last copy.
  std::shared_ptr<PyObject> callable;
};

}  // namespace vyx_python

#endif
