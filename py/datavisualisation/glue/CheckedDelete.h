#ifndef VYX_PYTHON_CHECKED_DELETE_H
#define VYX_PYTHON_CHECKED_DELETE_H

// shiboken2.delete made safe for every wrapper of the process (this module's and PySide2's).
//
// libshiboken 5.15 leaves one bit of each new wrapper's private state uninitialised: the bit that
// marks the QApplication made from Python. When the heap hands over a block with that bit set,
// shiboken2.delete of the object tears the application down instead (and leaves the object
// alive); the interpreter then dies at the next widget or the next delete. Deleting an object a
// second time reads freed memory.
//
// Shown without this module: valgrind reports shiboken2.delete of a plain QWidget branching on the
// wrapper's uninitialised state, and where glibc fills each new block with 0x10, deleting PySide2
// widgets alone tears the application down in the first round.
//
// The checked delete raises the module's RuntimeError for an object whose native object is gone
// and clears the stray bit of any other object but the application before deleting it as before.

namespace vyx_python {

// Replaces delete in the shiboken2 package and in its extension module, once per process; false
// with the Python error set.
bool InstallCheckedDelete();

}  // namespace vyx_python

#endif
