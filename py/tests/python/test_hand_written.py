"""The hand-written methods: set_logger, ConnectRemoteResponseSignal, CallProcessRemoteCommand."""
import contextlib
import gc
import os
import re
import sys
import textwrap
import weakref

import pytest
import shiboken2
from PySide2.QtWidgets import QPushButton

import VyxUtils
import vyxWidgets as vw
from conftest import run_script

CAST_ERROR = re.escape("Unable to cast Python instance to C++ type")


@pytest.fixture
def widget():
    w = vw.VyxImageWidget()
    yield w
    if shiboken2.isValid(w):
        shiboken2.delete(w)


@pytest.fixture(scope="module")
def logger():
    return VyxUtils.VyxLogger("vyxWidgetsTest", "vyxWidgetsTest")


@contextlib.contextmanager
def reported_unraisable():
    """What reaches sys.unraisablehook within the block (pytest sets its own hook around a test)."""
    reported = []
    previous = sys.unraisablehook
    sys.unraisablehook = reported.append
    try:
        yield reported
    finally:
        sys.unraisablehook = previous


def test_image_widget_logs_through_a_python_logger(widget, logger, capfd):
    widget.set_DefautBiasImage("/no/such/bias.fits")
    widget.set_logger(logger)
    assert "/no/such/bias.fits" in capfd.readouterr().out
    widget.set_logger(None)
    widget.CallProcessRemoteCommand("not_logged", [])
    assert "not_logged" not in capfd.readouterr().out


def test_a_refused_logger_leaves_the_old_one(widget, logger, capfd):
    widget.set_logger(logger)
    for wrong in [42, "logger", object()]:
        with pytest.raises(RuntimeError, match=CAST_ERROR):
            widget.set_logger(wrong)
    widget.CallProcessRemoteCommand("still_logged", [])
    assert "still_logged" in capfd.readouterr().out


def test_data_stream_widget_takes_a_logger(logger, capfd):
    w = vw.VyxDataStreamWidget()
    w.SetDataStream("127.0.0.1 example_stream")
    attach = [b for b in w.findChildren(QPushButton) if b.text() == "Attach"][0]
    w.set_logger(logger)
    attach.click()
    assert "Attach data stream 127.0.0.1 example_stream" in capfd.readouterr().out
    with pytest.raises(RuntimeError, match=CAST_ERROR):
        w.set_logger(3.5)
    w.set_logger(None)
    attach.click()
    assert "Attach data stream" not in capfd.readouterr().out


# A widget of each kind that takes a logger, and a step that makes it log: the line it logs.
LOGGING_WIDGETS = {
    "VyxImageWidget": ("w.CallProcessRemoteCommand('zoom', ['i'])", "Remote command 'zoom' i"),
    "VyxDataStreamWidget": (
        "w.SetDataStream('127.0.0.1 example_stream')\n"
        "[b for b in w.findChildren(QPushButton) if b.text() == 'Attach'][0].click()",
        "Attach data stream 127.0.0.1 example_stream"),
}


@pytest.mark.parametrize("cls,step,line", [(cls, *logging) for cls, logging in LOGGING_WIDGETS.items()],
                         ids=LOGGING_WIDGETS.keys())
def test_a_logger_the_script_drops_stays_with_the_widget(cls, step, line):
    """In a fresh interpreter: the widget used to log through a freed logger."""
    script = f"""
import gc
from PySide2.QtWidgets import QApplication, QPushButton
app = QApplication([])
import VyxUtils
import vyxWidgets as vw
w = vw.{cls}()
w.set_logger(VyxUtils.VyxLogger("dropped", "dropped"))
gc.collect()
for round in range(3):
{textwrap.indent(step, "    ")}
print("end of script", flush=True)
"""
    result = run_script(script)
    assert result.returncode == 0, result.stderr
    assert result.stdout.count(line) == 3
    assert "end of script" in result.stdout


@pytest.mark.parametrize("cls", [vw.VyxImageWidget, vw.VyxDataStreamWidget], ids=lambda cls: cls.__name__)
def test_the_widget_lets_its_loggers_go_when_it_goes(cls):
    """Every logger it was given: an attach running on its own thread keeps the one it started with."""
    w = cls()
    loggers = [VyxUtils.VyxLogger(name, name) for name in ("first", "second")]
    references = [weakref.ref(logger) for logger in loggers]
    for given in loggers + loggers + [None]:
        w.set_logger(given)
    del loggers
    gc.collect()
    assert all(reference() is not None for reference in references)
    shiboken2.delete(w)
    assert all(reference() is None for reference in references)


def test_replies_reach_every_connection_before_the_call_returns(widget):
    calls = []
    first = lambda reply: calls.append(("first", reply))
    second = lambda reply: calls.append(("second", reply))
    widget.ConnectRemoteResponseSignal(first)
    widget.ConnectRemoteResponseSignal(second)
    widget.ConnectRemoteResponseSignal(first)
    widget.CallProcessRemoteCommand("no_such_command", [])
    reply = "ERROR: Unknown command 'no_such_command'"
    assert calls == [("first", reply), ("second", reply), ("first", reply)]


@pytest.mark.parametrize("arguments", [("only_one",), ("word", [], "extra"), ()])
def test_wrong_argument_counts_raise_and_run_nothing(widget, arguments):
    calls = []
    widget.ConnectRemoteResponseSignal(calls.append)
    with pytest.raises(TypeError):
        widget.CallProcessRemoteCommand(*arguments)
    assert calls == []


@pytest.mark.parametrize("arguments", [[1, 2], ["h", 3], 42], ids=["ints", "one-int", "int"])
def test_arguments_must_be_strings(widget, arguments):
    calls = []
    widget.ConnectRemoteResponseSignal(calls.append)
    with pytest.raises(TypeError):
        widget.CallProcessRemoteCommand("flip", arguments)
    assert calls == []


@pytest.mark.parametrize("arguments", [["h"], ("h",), "h"], ids=["list", "tuple", "str"])
def test_any_sequence_of_strings_is_accepted(widget, arguments):
    calls = []
    widget.ConnectRemoteResponseSignal(calls.append)
    widget.CallProcessRemoteCommand("no_such_command", arguments)
    assert len(calls) == 1


def test_a_raising_callable_is_reported_and_the_others_still_run(widget):
    calls = []

    def failing(reply):
        raise ValueError("slot failed on " + reply)

    widget.ConnectRemoteResponseSignal(failing)
    widget.ConnectRemoteResponseSignal(calls.append)
    with reported_unraisable() as unraisable:
        widget.CallProcessRemoteCommand("no_such_command", [])
    assert calls == ["ERROR: Unknown command 'no_such_command'"]
    assert len(unraisable) == 1
    assert isinstance(unraisable[0].exc_value, ValueError)
    assert "slot failed on ERROR" in str(unraisable[0].exc_value)
    assert unraisable[0].object is failing


def test_a_connected_object_that_cannot_be_called_is_reported(widget):
    widget.ConnectRemoteResponseSignal(42)
    with reported_unraisable() as unraisable:
        widget.CallProcessRemoteCommand("no_such_command", [])
    assert len(unraisable) == 1 and isinstance(unraisable[0].exc_value, TypeError)


def test_the_widget_keeps_the_callable_alive(widget):
    calls = []

    class Receiver:
        def __call__(self, reply):
            calls.append(reply)

    widget.ConnectRemoteResponseSignal(Receiver())
    gc.collect()
    widget.CallProcessRemoteCommand("no_such_command", [])
    assert len(calls) == 1


def test_a_deleted_widget_raises(logger):
    w = vw.VyxImageWidget()
    shiboken2.delete(w)
    for call in [lambda: w.set_logger(logger), lambda: w.set_logger(None),
                 lambda: w.ConnectRemoteResponseSignal(print), lambda: w.CallProcessRemoteCommand("zoom", ["i"])]:
        with pytest.raises(RuntimeError, match="already deleted"):
            call()


EXIT_SCRIPTS = {
    # Deleted while the interpreter clears the module: the callable is released then.
    "module-global": "w = vw.VyxImageWidget()\nw.ConnectRemoteResponseSignal(print)\n",
    # Deleted by its parent; the callable holds the widget (a cycle).
    "child-in-cycle": (
        "holder = QWidget()\nw = vw.VyxImageWidget(holder)\n"
        "class Receiver:\n    def __init__(self, widget):\n        self.widget = widget\n"
        "    def __call__(self, reply):\n        pass\n"
        "w.ConnectRemoteResponseSignal(Receiver(w))\n"
    ),
    # Owned by C++ and never deleted before the application object goes.
    "owned-by-cpp": (
        "d = vw.VyxDialogFactory.createDialog('vyxColourmap')\nw = vw.VyxImageWidget(d)\n"
        "w.ConnectRemoteResponseSignal(lambda reply: None)\ndel w\n"
    ),
}


@pytest.mark.parametrize("body", EXIT_SCRIPTS.values(), ids=EXIT_SCRIPTS.keys())
def test_connected_callables_survive_the_end_of_the_interpreter(body):
    script = ("import sys\nfrom PySide2.QtWidgets import QApplication, QWidget\napp = QApplication([])\n"
              "import vyxWidgets as vw\n" + body + "print('end of script', flush=True)\n")
    result = run_script(script)
    assert result.returncode == 0, result.stderr
    assert "end of script" in result.stdout
    assert "Fatal Python error" not in result.stderr


class RaisingSequence:
    """A sequence whose items cannot be read."""

    def __len__(self):
        return 2

    def __getitem__(self, index):
        raise ValueError("item %d is not readable" % index)


class ShortSequence:
    """A sequence that claims more items than it has."""

    def __len__(self):
        return 3

    def __getitem__(self, index):
        if index >= 1:
            raise IndexError(index)
        return "h"


NOT_UTF8 = os.fsdecode(b"image-\xff.fits")  # a lone surrogate, as os.listdir gives it

# Inputs that have no native form, as command word or arguments: the error and what caused it.
BAD_COMMANDS = {
    "surrogate-word": ((NOT_UTF8, []), ValueError, UnicodeEncodeError),
    "surrogate-argument": (("load", [NOT_UTF8]), ValueError, UnicodeEncodeError),
    "surrogate-in-str-arguments": (("load", NOT_UTF8), ValueError, UnicodeEncodeError),
    "raising-sequence": (("flip", RaisingSequence()), ValueError, ValueError),
    "short-sequence": (("flip", ShortSequence()), ValueError, IndexError),
    "none-word": ((None, []), TypeError, None),
    "none-argument": (("load", [None]), TypeError, None),
    "nul-in-word": (("zo\0om", ["i"]), ValueError, None),
    "nul-in-argument": (("load", ["ramp.fits\0[1]"]), ValueError, None),
}


@pytest.mark.parametrize("method", ["CallProcessRemoteCommand", "ProcessRemoteCommand"])
@pytest.mark.parametrize("arguments,error,cause", BAD_COMMANDS.values(), ids=BAD_COMMANDS.keys())
def test_unconvertible_commands_raise_and_run_nothing(widget, method, arguments, error, cause):
    calls = []
    widget.ConnectRemoteResponseSignal(calls.append)
    with pytest.raises(error, match="VyxImageWidget." + method) as raised:
        getattr(widget, method)(*arguments)
    assert type(raised.value.__cause__) is cause if cause else raised.value.__cause__ is None
    assert calls == []
    # The widget and the interpreter go on.
    getattr(widget, method)("no_such_command", [])
    assert calls == ["ERROR: Unknown command 'no_such_command'"]


def test_a_long_path_is_a_missing_file(widget, tmp_path):
    calls = []
    widget.ConnectRemoteResponseSignal(calls.append)
    path = str(tmp_path / ("p" * 40000))
    widget.CallProcessRemoteCommand("load", [path])
    assert calls == ["ERROR: No such file '" + path + "'"]
