// VyxUtils: the logger for Python programs. Its VyxLogger objects convert to vyx::VyxLogger* in
// any module built with the same pybind11 and compiler (they share pybind11's type registry).
#include <pybind11/pybind11.h>

#include <string>

#include "vyx/VyxLogger.h"

namespace py = pybind11;

PYBIND11_MODULE(VyxUtils, module) {
  module.doc() = "Logging for Python programs of the vyx system";
  py::class_<vyx::VyxLogger> logger(module, "VyxLogger");
  logger
      .def(py::init([](const std::string& name, const std::string& program) {
             return new vyx::VyxLogger(name, program.c_str());
           }),
           py::arg("name"), py::arg("program"))
      .def("configure", &vyx::VyxLogger::configure, py::arg("module_name"))
      .def("setLogLevel", &vyx::VyxLogger::setLogLevel, py::arg("level"))
      .def("write", &vyx::VyxLogger::write, py::arg("severity"), py::arg("message"));
  for (const auto& [name, value] : {std::pair<const char*, int>{"VYX_TRACE", vyx::VyxLogger::VYX_TRACE},
                                    {"VYX_DEBUG", vyx::VyxLogger::VYX_DEBUG},
                                    {"VYX_INFO", vyx::VyxLogger::VYX_INFO},
                                    {"VYX_WARN", vyx::VyxLogger::VYX_WARN},
                                    {"VYX_ERROR", vyx::VyxLogger::VYX_ERROR},
                                    {"VYX_FATAL", vyx::VyxLogger::VYX_FATAL},
                                    {"VYX_OFF", vyx::VyxLogger::VYX_OFF}}) {
    logger.attr(name) = value;
  }
}
