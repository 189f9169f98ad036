#ifndef VYX_PYTHON_TEXT_ARGUMENTS_H
#define VYX_PYTHON_TEXT_ARGUMENTS_H

// The conversion of text arguments from Python for the hand-written conversions of the project's
// Python modules (a remote command's word and arguments, a file name). A value that has no native
// form raises an exception that names the method and the argument (the Python error that caused
// it chained as its cause), and the method runs nothing:
// - TypeError: not a str (None included), or not an iterable of str;
// - ValueError: a str holding a NUL character or a lone surrogate (no UTF-8 form), or a
//   sequence whose items cannot be read (its __getitem__ raises, or its __len__ counts items
//   that are not there).

#include <Python.h>

#include <string>
#include <vector>

namespace vyx_python {

// Each returns false with the Python error set, and also when a Python error is pending already
// (an earlier argument failed), then without touching the object.
bool TextArgument(PyObject* object, const char* method, int position, std::string* text);
// A str is a sequence of one-letter texts.
bool TextListArgument(PyObject* object, const char* method, int position, std::vector<std::string>* texts);

}  // namespace vyx_python

#endif
