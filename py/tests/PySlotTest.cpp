// The slot that carries a Python callable into the image widget's reply signal, in an embedded
// interpreter: calls from threads Python never saw, errors kept out of the emitter, and copies
// that outlive the interpreter.
#include <gtest/gtest.h>
#include <pybind11/embed.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "glue/PySlot.h"

namespace py = pybind11;

namespace {

using vyx_python::PySlot;

class PySlotTest : public ::testing::Test {
 protected:
  PySlotTest() { py::initialize_interpreter(); }
  ~PySlotTest() override {
    if (Py_IsInitialized()) py::finalize_interpreter();
  }

  // sys.unraisablehook records into a list; returns the list.
  static py::list RecordUnraisable() {
    py::list reported;
    py::module_::import("sys").attr("unraisablehook") = reported.attr("append");
    return reported;
  }
};

TEST_F(PySlotTest, CalledFromAThreadPythonNeverSaw) {
  py::list replies;
  std::optional<PySlot> slot(PySlot(replies.attr("append").ptr()));
  {
    py::gil_scoped_release released;
    std::thread emitter([&] {
      (*slot)("first");
      (*slot)("second");
      slot.reset();  // the last copy goes on this thread too
    });
    emitter.join();
  }
  EXPECT_EQ(replies.cast<std::vector<std::string>>(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(PySlotTest, CopiesShareTheCallableAndTheLastOneReleasesIt) {
  py::object callable = py::eval("lambda reply: None");
  const auto references = Py_REFCNT(callable.ptr());
  {
    PySlot slot(callable.ptr());
    PySlot copy = slot;
    EXPECT_EQ(Py_REFCNT(callable.ptr()), references + 1);
  }
  EXPECT_EQ(Py_REFCNT(callable.ptr()), references);
}

TEST_F(PySlotTest, PythonErrorsGoToTheUnraisableHook) {
  py::list reported = RecordUnraisable();
  py::exec("def failing(reply):\n    raise ValueError('failed on ' + reply)\n");
  py::object failing = py::globals()["failing"];
  py::list replies;
  const std::vector<py::object> callables{failing, py::int_(42), replies.attr("append")};
  for (const py::object& callable : callables) {
    PySlot slot(callable.ptr());
    EXPECT_NO_THROW(slot("reply"));
    EXPECT_NO_THROW(slot("not UTF-8 \xff"));
  }
  ASSERT_EQ(py::len(reported), 5u) << "the failing call, the call of a number, and each bad text";
  auto kind = [&](size_t index) {
    return py::str(reported[index].attr("exc_type").attr("__name__")).cast<std::string>();
  };
  EXPECT_EQ(kind(0), "ValueError");
  EXPECT_EQ(kind(2), "TypeError");
  EXPECT_EQ(kind(4), "UnicodeDecodeError");
  EXPECT_TRUE(py::object(reported[0].attr("object")).is(failing));
  EXPECT_EQ(replies.cast<std::vector<std::string>>(), std::vector<std::string>{"reply"});
  EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(PySlotTest, CopiesThatOutliveTheInterpreterLeakQuietly) {
  std::optional<PySlot> slot(PySlot(py::eval("lambda reply: None").ptr()));
  py::finalize_interpreter();
  // Neither a call nor the release may touch the ended interpreter.
  EXPECT_NO_THROW((*slot)("late reply"));
  EXPECT_NO_THROW(slot.reset());
}

}  // namespace
