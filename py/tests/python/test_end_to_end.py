"""A viewer built in Python: an image widget with the eighteen dialogs, driven by remote commands."""
import os

import shiboken2
from PySide2.QtCore import QPointF
from PySide2.QtWidgets import QApplication

import vyxWidgets as vw
from conftest import expected_colour, run_script, write_fits_image

DIALOG_NAMES = [
    "vyxColourmap", "vyxPickObject", "vyxMagnification", "vyxBias", "vyxTabularRegion", "vyxStatistic", "vyxHDU",
    "vyxFITSHeader", "vyxFITSTable", "vyxReferenceLine", "vyxDistance", "vyxPVCM", "vyxGraphicalElements",
    "vyxGraphicsControl", "vyxSlit", "vyxCutValues", "vyxScaleRotateCut", "vyxDataStream",
]


def test_factory_makes_the_eighteen_dialogs_and_nothing_else():
    for name in DIALOG_NAMES:
        dialog = vw.VyxDialogFactory.createDialog(name)
        assert isinstance(dialog, vw.VyxDialog), name
        assert dialog.GetDialogName() == name
        # Owned by the caller (C++): deleted the Qt way.
        dialog.deleteLater()
    QApplication.processEvents()
    for name in ["vyxFileOpen", "vyxSeparator", "", "VYXCOLOURMAP"]:
        assert vw.VyxDialogFactory.createDialog(name) is None


def test_remote_arguments_arrive_one_per_item():
    widget = vw.VyxImageWidget()
    replies = []
    widget.ConnectRemoteResponseSignal(replies.append)
    widget.CallProcessRemoteCommand("scale", "hv")
    widget.CallProcessRemoteCommand("scale", ["hv"])
    widget.CallProcessRemoteCommand("flip", "hv")
    assert replies == ["ERROR: Invalid scale factor 'h v'", "ERROR: Invalid scale factor 'hv'",
                       "ERROR: flip needs h or v"]
    shiboken2.delete(widget)


def test_a_loaded_file_shows_its_colours(tmp_path):
    width, height = 8, 6
    path = write_fits_image(tmp_path / "columns.fits", width, height,
                            [100 * x for _ in range(height) for x in range(width)])
    widget = vw.VyxImageWidget()
    widget.InitializeDialogMap({name: vw.VyxDialogFactory.createDialog(name) for name in DIALOG_NAMES})
    widget.resize(320, 240)
    widget.show()
    QApplication.processEvents()
    replies = []
    widget.ConnectRemoteResponseSignal(replies.append)

    widget.CallProcessRemoteCommand("load", [path])
    widget.CallProcessRemoteCommand("scale", ["16"])
    widget.CallProcessRemoteCommand("load", [str(tmp_path / "missing.fits")])
    assert replies == ["OK", "OK: scale 16", f"ERROR: No such file '{tmp_path / 'missing.fits'}'"]

    widget.SetCutValues(0.0, 700.0)
    view = widget.findChild(vw.VyxGraphicsView, "vyxGraphicsView")
    assert view is not None
    shown = view.viewport().grab().toImage()
    for x in range(width):
        for row in (0, height - 1):
            point = view.mapFromScene(QPointF(x + 0.5, row + 0.5))
            assert shown.pixel(point) | 0xFF000000 == expected_colour(100 * x, 0, 700), (x, row)
    # Kept in the test's working folder for a person to look at.
    widget.grab().save(os.path.join(os.getcwd(), "python-viewer.png"))
    shiboken2.delete(widget)


def test_a_dialog_deleted_from_python_is_forgotten_by_its_widget(tmp_path):
    """shiboken2.delete of an adopted dialog: the widget goes on without it (in a child interpreter,
    which a crash would end)."""
    path = write_fits_image(tmp_path / "flat.fits", 4, 3, [7] * 12)
    script = f"""
import shiboken2
from PySide2.QtWidgets import QApplication
app = QApplication([])
import vyxWidgets as vw
widget = vw.VyxImageWidget()
dialogs = {{name: vw.VyxDialogFactory.createDialog(name) for name in {DIALOG_NAMES!r}}}
widget.InitializeDialogMap(dialogs)
replies = []
widget.ConnectRemoteResponseSignal(replies.append)
widget.show()
for name in ("vyxStatistic", "vyxMagnification", "vyxCutValues"):
    shiboken2.delete(dialogs[name])
widget.CallProcessRemoteCommand("load", [{path!r}])
dialogs["vyxPVCM"].show()
widget.SetCutValues(0.0, 10.0)
widget.CallProcessRemoteCommand("statistics", [])
widget.CloseAllDialogs()
print("replies", replies, "dialogs", len(widget.findChildren(vw.VyxDialog)), flush=True)
shiboken2.delete(widget)
print("end of script", flush=True)
"""
    result = run_script(script)
    assert result.returncode == 0, result.stderr
    assert "replies ['OK', 'ERROR: cancelled'] dialogs 15" in result.stdout
    assert "end of script" in result.stdout
