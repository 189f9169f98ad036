/*
 * Turns Python objects into std::string values, and reports failures as Python exceptions that
 * name the method, argument and item. Both public functions end in textOf, which does the type,
 * UTF-8 and NUL checks for a single str. A list argument is read by index when it reports a
 * length, otherwise through its iterator. The pending Python error is the shared state: a false
 * return leaves one set.
 */
#include "vyx/python/TextArguments.h"

#include <pybind11/pybind11.h>

#include <cstring>

namespace py = pybind11;

namespace vyx_python {

namespace {

// A negative item leaves out the item part: ("run", 2, 0) gives "run(): argument 2 item 0", while
// ("run", 2, -1) gives "run(): argument 2".
std::string where(const char* method, int position, Py_ssize_t item) {
  std::string text = std::string(method) + "(): argument " + std::to_string(position);
  if (item >= 0) text += " item " + std::to_string(item);
  return text;
}

// The text of one str, or the error naming where it stands.
bool textOf(PyObject* object, const std::string& place, std::string* text) {
  if (!PyUnicode_Check(object)) {
    PyErr_Format(PyExc_TypeError, "%s must be str, not %s", place.c_str(), Py_TYPE(object)->tp_name);
    return false;
  }
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size);
  if (utf8 == nullptr) {
    py::raise_from(PyExc_ValueError, (place + " has no UTF-8 form").c_str());
    return false;
  }
  if (std::memchr(utf8, '\0', static_cast<std::size_t>(size)) != nullptr) {
    PyErr_Format(PyExc_ValueError, "%s contains a NUL character", place.c_str());
    return false;
  }
  // The UTF-8 buffer belongs to the str object, so it is copied here, before callers drop their
  // reference to the item.
  text->assign(utf8, static_cast<std::size_t>(size));
  return true;
}

// An object with a length and items by index: every item up to the length must be there.
bool sequenceTexts(PyObject* object, Py_ssize_t length, const char* method, int position,
                   std::vector<std::string>* texts) {
  // The length was read once beforehand: items added meanwhile are ignored, and a missing one
  // fails in PySequence_GetItem.
  for (Py_ssize_t i = 0; i < length; ++i) {
    PyObject* item = PySequence_GetItem(object, i);
    if (item == nullptr) {
      py::raise_from(PyExc_ValueError,
                     (where(method, position, i) + " cannot be read (length " + std::to_string(length) + ")").c_str());
      return false;
    }
    std::string text;
    const bool converted = textOf(item, where(method, position, i), &text);
    Py_DECREF(item);
    if (!converted) return false;
    texts->push_back(std::move(text));
  }
  return true;
}

bool iteratedTexts(PyObject* object, const char* method, int position, std::vector<std::string>* texts) {
  PyObject* iterator = PyObject_GetIter(object);
  if (iterator == nullptr) {
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "%s must be an iterable of str, not %s", where(method, position, -1).c_str(),
                 Py_TYPE(object)->tp_name);
    return false;
  }
  Py_ssize_t index = 0;
  bool converted = true;
  while (PyObject* item = PyIter_Next(iterator)) {
    std::string text;
    converted = textOf(item, where(method, position, index), &text);
    Py_DECREF(item);
    if (!converted) break;
    texts->push_back(std::move(text));
    ++index;
  }
  Py_DECREF(iterator);
  // PyIter_Next returns null both at the end and on an exception, so only the pending error tells
  // them apart. Testing converted first keeps an error from textOf unwrapped.
  if (converted && PyErr_Occurred() != nullptr) {
    py::raise_from(PyExc_ValueError, (where(method, position, index) + " cannot be read").c_str());
    converted = false;
  }
  return converted;
}

}  // namespace

bool TextArgument(PyObject* object, const char* method, int position, std::string* text) {
  if (PyErr_Occurred() != nullptr) return false;
  return textOf(object, where(method, position, -1), text);
}

bool TextListArgument(PyObject* object, const char* method, int position, std::vector<std::string>* texts) {
  if (PyErr_Occurred() != nullptr) return false;
  // On failure the list keeps the items converted before the bad one.
  texts->clear();
  if (PySequence_Check(object)) {
    const Py_ssize_t length = PySequence_Size(object);
    if (length >= 0) return sequenceTexts(object, length, method, position, texts);
    PyErr_Clear();  // no length: read it as an iterable
  }
  return iteratedTexts(object, method, position, texts);
}

}  // namespace vyx_python
