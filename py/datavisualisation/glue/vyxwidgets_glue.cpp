// Code the generator injects into the vyxWidgets wrappers (see typesystem_vyxwidgets.xml); its
// %-names are the generator's, so the formatter leaves the file alone.
// clang-format off

// @snippet set-logger
vyx_python::SetLogger(*%CPPSELF, %PYARG_1);
// @snippet set-logger

// @snippet connect-remote-response-signal
vyx_python::ConnectRemoteResponseSignal(%CPPSELF->remote_response_signal, %PYARG_1);
// @snippet connect-remote-response-signal

// @snippet call-process-remote-command
vyx_python::CallProcessRemoteCommand(*%CPPSELF, %PYARG_1, %PYARG_2);
// @snippet call-process-remote-command
