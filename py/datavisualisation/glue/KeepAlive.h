#ifndef VYX_PYTHON_KEEP_ALIVE_H
#define VYX_PYTHON_KEEP_ALIVE_H

#include <Python.h>

class QObject;

namespace vyx_python {

// Keeps the Python object alive as long as the native owner exists, however long its Python
// wrapper lives: the reference goes only when the owner is destroyed, after its own destructor
// and its children's have run (a dynamic property holds it). Keeping an object twice keeps it
// once. The caller holds the GIL.
void KeepAliveWith(QObject& owner, PyObject* object);

}  // namespace vyx_python

#endif
