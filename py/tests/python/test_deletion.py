"""Deleting objects from Python: shiboken2.delete frees that object alone, and an object whose
native owner destroys it leaves a wrapper that says so."""
import gc
import os

import pytest
import shiboken2
from PySide2.QtWidgets import QWidget

import vyxWidgets as vw
from conftest import run_script

SCRIPT_START = """
import shiboken2
from PySide2.QtWidgets import QApplication, QDialog, QFrame, QGraphicsView, QLabel, QPushButton, QWidget
app = QApplication([])
import vyxWidgets as vw

def show_close_and_delete(make, where):
    o = make()
    assert shiboken2.isValid(o), where
    o.show()
    o.close()
    app.processEvents()
    shiboken2.delete(o)
    assert not shiboken2.isValid(o), where
    assert QApplication.instance() is app, where
"""

# Objects made and deleted round after round. Whether a delete went wrong depends on what the heap
# hands over for a new wrapper, so each script runs many rounds in a few interpreters.
DELETE_ROUNDS = {
    "widgets-and-view": """
classes = [vw.VyxCubeNavigationWidget, vw.VyxColourmapWidget, vw.VyxImageWidget, vw.VyxGraphicsView,
           QWidget, QGraphicsView, QLabel]
for round in range(25):
    objects = [cls() for cls in classes]
    assert all(shiboken2.isValid(o) for o in objects), round
    for o in objects:
        shiboken2.delete(o)
    assert not any(shiboken2.isValid(o) for o in objects), round
    assert QApplication.instance() is app, round
""",
    "shown-pyside2-widgets": """
for round in range(25):
    for cls in (QWidget, QLabel, QDialog, QGraphicsView, QPushButton, QFrame):
        show_close_and_delete(cls, (round, cls))
""",
    "shown-factory-dialogs": """
for round in range(30):
    for name in ("vyxColourmap", "vyxStatistic", "vyxCutValues"):
        show_close_and_delete(lambda: vw.VyxDialogFactory.createDialog(name), (round, name))
""",
}


# The heap as it comes, in a few interpreters, and once a heap that sets the application bit of
# every new wrapper: glibc fills each block it hands out with 0x10 (the inverted perturb byte) and
# keeps no per-thread cache, whose blocks it would hand out unfilled.
HEAPS = {
    **{f"ordinary-{n}": {} for n in range(3)},
    "new-blocks-filled": {"GLIBC_TUNABLES": "glibc.malloc.tcache_count=0:glibc.malloc.perturb=239"},
}


@pytest.mark.parametrize("heap", HEAPS.values(), ids=HEAPS.keys())
@pytest.mark.parametrize("rounds", DELETE_ROUNDS.values(), ids=DELETE_ROUNDS.keys())
def test_delete_frees_the_object_alone(rounds, heap):
    result = run_script(SCRIPT_START + rounds + "print('end of script', flush=True)\n", env=dict(os.environ, **heap))
    assert result.returncode == 0, result.stderr
    assert "end of script" in result.stdout


def test_deleting_twice_raises():
    """In a fresh interpreter: the second delete read freed memory."""
    script = SCRIPT_START + """
for cls in (vw.VyxImageWidget, QWidget):
    o = cls()
    shiboken2.delete(o)
    try:
        shiboken2.delete(o)
    except RuntimeError as error:
        print("RuntimeError:", error, flush=True)
print("end of script", flush=True)
"""
    result = run_script(script)
    assert result.returncode == 0, result.stderr
    for name in ("vyxWidgets.VyxImageWidget", "PySide2.QtWidgets.QWidget"):
        assert f"RuntimeError: Internal C++ object ({name}) already deleted." in result.stdout
    assert "end of script" in result.stdout


# Each makes objects that a native owner destroys, each with a method to call on it, and returns
# them with what destroys their owner.
def dialog_adopted_by_a_widget():
    widget = vw.VyxImageWidget()
    dialog = vw.VyxDialogFactory.createDialog("vyxColourmap")
    widget.InitializeDialogMap({"vyxColourmap": dialog})
    return [(dialog, "GetDialogName")], lambda: shiboken2.delete(widget)


def view_of_an_image_widget():
    widget = vw.VyxImageWidget()
    view = widget.findChild(vw.VyxGraphicsView, "vyxGraphicsView")
    return [(view, "GetDraw"), (view.GetDraw(), "get_DrawMode")], lambda: shiboken2.delete(widget)


def child_of_a_plain_widget():
    holder = QWidget()
    vw.VyxColourmapWidget(holder)
    return [(holder.findChild(vw.VyxColourmapWidget), "objectName")], lambda: shiboken2.delete(holder)


def overlay_of_a_dropped_rendering():
    holder = [vw.VyxOverlayRendering()]
    return [(holder[0].GetGraphicalOverlay(), "GetListOfElementIDs")], holder.clear


@pytest.mark.parametrize("make", [dialog_adopted_by_a_widget, view_of_an_image_widget, child_of_a_plain_widget,
                                  overlay_of_a_dropped_rendering], ids=lambda make: make.__name__)
def test_an_object_its_owner_destroys_is_invalid(make):
    objects, destroy_owner = make()
    assert all(shiboken2.isValid(o) for o, _ in objects)
    destroy_owner()
    gc.collect()
    for o, method in objects:
        assert not shiboken2.isValid(o)
        with pytest.raises(RuntimeError, match="already deleted"):
            getattr(o, method)()
