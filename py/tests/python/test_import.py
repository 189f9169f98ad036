"""Importing vyxWidgets: its enums, its classes and their Python bases; the failed import; every
import order of the project's modules beside the standard library and NumPy."""
import importlib.util
import itertools
import os
import textwrap

import pytest
from PySide2.QtCore import QObject
from PySide2.QtWidgets import QDialog, QGraphicsItem, QGraphicsView, QWidget

import vyxWidgets
from conftest import run_script

ENUMS = {
    "ConnectionStatus": {"CONNECTION_DETACHED": 0, "CONNECTION_ATTACHED": 1, "CONNECTION_RECEIVING": 2},
    "VyxOverlayType": {
        "VYX_OVERLAY_ALL": 0, "VYX_OVERLAY_ELLIPSE": 1, "VYX_OVERLAY_RECTANGLE": 2, "VYX_OVERLAY_CROSS": 3,
        "VYX_OVERLAY_TEXT": 4, "VYX_OVERLAY_LINE": 5, "VYX_OVERLAY_SLIT": 6, "VYX_OVERLAY_REF_LINE": 7,
        "VYX_OVERLAY_STAT_RECTANGLE": 8, "VYX_OVERLAY_COMPASS": 9, "VYX_OVERLAY_IMAGE": 10,
    },
    "PickMode": {
        "OBJECT_PICK": 1, "CURSOR_PICK": 2, "INACTIVE_PICK": 3, "OBJECT_INACTIVE_PICK": 4,
        "CURSOR_INACTIVE_PICK": 5,
    },
}

ELEMENT_KINDS = ["Line", "Ellipse", "Cross", "Compass", "Text", "StatRectangle", "Slit", "RefLine", "Rectangle"]
DIALOGS = [
    "VyxFITSTableDialog", "VyxFITSHeaderDialog", "VyxDistanceDialog", "VyxTabularRegionDialog",
    "VyxStatisticDialog", "VyxDataStreamDialog", "VyxSlitDialog", "VyxCutValuesDialog", "VyxScaleRotateCutDialog",
    "VyxReferenceLineDialog", "VyxPickObjectDialog", "VyxColourmapDialog", "VyxPVCMDialog", "VyxBiasDialog",
    "VyxMagnificationDialog", "VyxHDUDialog", "VyxGraphicsControlDialog", "VyxGraphicalElementsDialog",
]
WIDGETS = [
    "VyxCutValuesWidget", "VyxPanningWidget", "VyxCursorInfoWidget", "VyxCubeNavigationWidget",
    "VyxColourmapWidget", "VyxMagnificationWidget", "VyxImageWidget", "VyxImageScaleWidget",
    "VyxFlipRotateWidget", "VyxDataStreamWidget", "VyxScaleButtonsWidget",
]

# Every class of the module with its Python base.
CLASSES = (
    [("VyxOverlayRendering", object), ("VyxGraphicsViewDraw", object), ("VyxGraphicalOverlay", object),
     ("VyxGraphicalElementProperties", object), ("CornerGrabber", QGraphicsItem),
     ("VyxGraphicalElement", QGraphicsItem)]
    + [("VyxGraphicalElement" + kind, "VyxGraphicalElement") for kind in ELEMENT_KINDS]
    + [("VyxDialogFactory", QObject), ("VyxDialog", QDialog)]
    + [(name, "VyxDialog") for name in DIALOGS]
    + [("VyxWidget", QWidget)]
    + [(name, "VyxWidget") for name in WIDGETS]
    + [("VyxGraphicsView", QGraphicsView)]
)


def test_every_class_has_its_python_base():
    assert len(CLASSES) == 48
    missing = [name for name, _ in CLASSES if not hasattr(vyxWidgets, name)]
    assert missing == []
    for name, base in CLASSES:
        cls = getattr(vyxWidgets, name)
        expected = getattr(vyxWidgets, base) if isinstance(base, str) else base
        assert cls.__module__ == "vyxWidgets", name
        if expected is object:
            assert not issubclass(cls, (QObject, QGraphicsItem)), name
        else:
            assert expected in cls.__bases__, name


def test_the_picture_element_is_not_wrapped():
    assert not hasattr(vyxWidgets, "VyxGraphicalElementImage")
    assert vyxWidgets.VYX_OVERLAY_IMAGE == 10


@pytest.mark.parametrize("enum_name", sorted(ENUMS))
def test_enum_items_are_types_and_module_names(enum_name):
    enum = getattr(vyxWidgets, enum_name)
    assert f"{enum.__module__}.{enum.__name__}" == f"vyxWidgets.{enum_name}"
    assert {name: int(item) for name, item in enum.values.items()} == ENUMS[enum_name]
    for name in ENUMS[enum_name]:
        assert getattr(vyxWidgets, name) is getattr(enum, name)
        assert isinstance(getattr(vyxWidgets, name), enum)


def test_pick_mode_has_no_zero_item():
    assert 0 not in [int(item) for item in vyxWidgets.PickMode.values.values()]
    assert vyxWidgets.OBJECT_PICK is vyxWidgets.PickMode.OBJECT_PICK


def test_import_without_vyximagehandling_fails_and_leaves_no_module(tmp_path):
    # Only vyxWidgets on the Python path; its libraries are still found.
    output = os.environ["VYX_OUTPUT_DIR"]
    module = os.path.basename(vyxWidgets.__file__)
    os.symlink(os.path.join(output, module), tmp_path / module)
    script = textwrap.dedent(f"""
        import sys
        from PySide2.QtWidgets import QApplication
        app = QApplication([])
        try:
            import vyxWidgets
        except ImportError as error:
            print("ImportError:", error)
        else:
            sys.exit("imported without vyxImageHandling")
        assert "vyxWidgets" not in sys.modules
        sys.path.append({output!r})
        import vyxWidgets
        print("then imported:", vyxWidgets.VyxImageWidget.__name__)
        """)
    environment = dict(os.environ, PYTHONPATH=str(tmp_path),
                       LD_LIBRARY_PATH=output + os.pathsep + os.environ.get("LD_LIBRARY_PATH", ""))
    result = run_script(script, env=environment, cwd=tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "ImportError:" in result.stdout and "vyxImageHandling" in result.stdout
    assert "then imported: VyxImageWidget" in result.stdout


# The project's Python modules with a class of each, and what scripts import beside them (astropy
# where it is installed). A module's start that runs the binding generator's signature support
# while the standard library is half imported aborts the interpreter.
PROJECT_MODULES = {"vyxImageHandling": "ImageHandling", "vyxWidgets": "VyxImageWidget", "VyxUtils": "VyxLogger"}
NEIGHBOURS = ["numpy", "re", "json", "inspect", "functools"] + (
    ["astropy.io.fits"] if importlib.util.find_spec("astropy") else [])
IMPORT_ORDERS = (
    [(ours, neighbour) for ours in PROJECT_MODULES for neighbour in NEIGHBOURS]
    + [(neighbour, ours) for ours in PROJECT_MODULES for neighbour in NEIGHBOURS]
    + [order + ("inspect",) for order in itertools.permutations(PROJECT_MODULES)]
)


@pytest.mark.parametrize("order", IMPORT_ORDERS, ids=" ".join)
def test_every_import_order_works(order):
    result = run_script("".join(f"import {name}\n" for name in order) + "print('imported', flush=True)\n")
    assert result.returncode == 0, result.stderr
    assert "imported" in result.stdout


@pytest.mark.parametrize("module,cls", PROJECT_MODULES.items())
def test_help_on_a_class_works_at_once(module, cls):
    result = run_script(f"import {module}\nhelp({module}.{cls})\n")
    assert result.returncode == 0, result.stderr
    assert f"Help on class {cls} in module {module}" in result.stdout
