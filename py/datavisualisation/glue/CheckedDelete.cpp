/*
 * Puts a checking function in place of shiboken2's delete. InstallCheckedDelete swaps it into both
 * modules and keeps the function it found in original_delete. From then on a call passes through
 * CheckedDelete, which turns away wrappers whose native object is gone, has the application bit
 * cleared where the layout check permits, and hands the object on to the kept function. All of
 * this works on Python objects, so it needs the GIL.
 */
#include "glue/CheckedDelete.h"

#include <QCoreApplication>
#include <shiboken.h>

#if SHIBOKEN_MAJOR_VERSION != 5 || SHIBOKEN_MINOR_VERSION != 15
#error "WrapperState mirrors the private wrapper state of libshiboken 5.15: check it for this version"
#endif

namespace vyx_python {

namespace {

// The leading members of libshiboken 5.15's private wrapper state (SbkObjectPrivate).
struct WrapperState {
  // Not read here; it puts the bits below at their offset, so the order and widths of the members
  // must stay as they are.
  void** cptr;
  unsigned int hasOwnership : 1;
  unsigned int containsCppWrapper : 1;
  unsigned int validCppObject : 1;
  unsigned int cppObjectCreated : 1;
  unsigned int isQAppSingleton : 1;
};

// With no application alive this is false for every wrapper, and the bit may then be cleared.
bool IsApplication(SbkObject* wrapper) {
  QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && Shiboken::BindingManager::instance().retrieveWrapper(application) == wrapper;
}

// Only where the neighbouring bits read as libshiboken's own accessors report them, so that a
// state laid out otherwise is left alone.
void ClearApplicationBit(SbkObject* wrapper) {
  auto* state = reinterpret_cast<WrapperState*>(wrapper->d);
  const bool layout_holds = state->hasOwnership == Shiboken::Object::hasOwnership(wrapper) &&
                            state->containsCppWrapper == Shiboken::Object::hasCppWrapper(wrapper) &&
                            state->validCppObject == Shiboken::Object::isValid(wrapper, false) &&
                            state->cppObjectCreated == Shiboken::Object::wasCreatedByPython(wrapper);
  if (layout_holds) state->isQAppSingleton = 0;
}

// shiboken2's own delete, kept for the process.
PyObject* original_delete = nullptr;

PyObject* CheckedDelete(PyObject*, PyObject* object) {
  if (Shiboken::Object::checkType(object)) {
    auto* wrapper = reinterpret_cast<SbkObject*>(object);
    // Passing true has the Python error set, as returning null requires.
    if (!Shiboken::Object::isValid(object, true)) return nullptr;
    if (!IsApplication(wrapper)) ClearApplicationBit(wrapper);
  }
  // Objects that are not wrappers arrive here unchecked and are left to the original function.
  return PyObject_CallOneArg(original_delete, object);
}

PyMethodDef checked_delete = {
    "delete", CheckedDelete, METH_O,
    "delete(object, /)\n--\n\nDeletes the native object of a wrapper now (RuntimeError if it is gone already)."};

bool Replace(PyObject* module, PyObject* function) { return PyObject_SetAttrString(module, "delete", function) == 0; }

}  // namespace

bool InstallCheckedDelete() {
  Shiboken::AutoDecRef package(PyImport_ImportModule("shiboken2"));
  Shiboken::AutoDecRef extension(PyImport_ImportModule("shiboken2.shiboken2"));
  if (package.isNull() || extension.isNull()) return false;
  Shiboken::AutoDecRef current(PyObject_GetAttrString(extension, "delete"));
  if (current.isNull()) return false;
  // A repeated install stops here; otherwise original_delete would become CheckedDelete itself and
  // a call would recurse without end.
  if (PyCFunction_Check(current.object()) && PyCFunction_GET_FUNCTION(current.object()) == CheckedDelete) return true;
  Shiboken::AutoDecRef name(PyUnicode_FromString("shiboken2"));
  Shiboken::AutoDecRef function(PyCFunction_NewEx(&checked_delete, nullptr, name));
  if (function.isNull() || !Replace(package, function) || !Replace(extension, function)) return false;
  // Gives up the local reference without dropping it, so the original function stays alive for
  // later calls.
  original_delete = current.release();
  return true;
}

}  // namespace vyx_python
