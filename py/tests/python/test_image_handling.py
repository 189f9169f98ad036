"""vyxImageHandling as a script meets it: file names it refuses, and why a load failed."""
import pytest

import vyxImageHandling
from conftest import run_script, write_fits_image

# Calls with a file name, their other arguments.
LOADS = {"LoadFile": "0", "LoadFilePlane": "0, 0"}

# File names that have no native form (as a Python expression, with {good} for a loadable file):
# the error and what caused it.
BAD_NAMES = {
    "lone-surrogate": ("'\\udcff'", ValueError, UnicodeEncodeError),
    "embedded-nul": ("{good!r} + '\\x00junk'", ValueError, None),
    "none": ("None", TypeError, None),
    "bytes": ("os.fsencode({good!r})", TypeError, None),
}


@pytest.mark.parametrize("method", LOADS)
@pytest.mark.parametrize("name,error,cause", BAD_NAMES.values(), ids=BAD_NAMES.keys())
def test_unconvertible_file_names_raise_and_load_nothing(tmp_path, method, name, error, cause):
    """In a fresh interpreter, which a crash would end."""
    good = write_fits_image(tmp_path / "flat.fits", 4, 3, [7] * 12)
    script = f"""
import os
import vyxImageHandling
handling = vyxImageHandling.ImageHandling()
try:
    handling.{method}({name.format(good=good)}, {LOADS[method]})
except Exception as error:
    print("raised", type(error).__name__, type(error.__cause__).__name__, error, flush=True)
print("width", handling.get_ImageWidth(), flush=True)
print("then", handling.{method}({good!r}, {LOADS[method]}), handling.get_ImageWidth(), flush=True)
"""
    result = run_script(script)
    assert result.returncode == 0, result.stderr
    raised = f"raised {error.__name__} {(cause or type(None)).__name__} vyxImageHandling.ImageHandling.{method}():"
    assert raised + " argument 1 " in result.stdout
    assert "width 0\n" in result.stdout
    assert "then True 4\n" in result.stdout


def test_a_failed_load_says_why(tmp_path):
    handling = vyxImageHandling.ImageHandling()
    not_fits = tmp_path / "notes.fits"
    not_fits.write_text("not a FITS file")
    failures = {
        str(tmp_path / "missing.fits"): "No such file or directory",
        str(not_fits): "bad file format: the file holds no FITS header",
        str(tmp_path): f"file input/output error: {tmp_path} is not a regular file",
    }
    for path, reason in failures.items():
        assert handling.LoadFile(path, 0) is False
        assert handling.get_LoadFailure() == reason
    good = write_fits_image(tmp_path / "flat.fits", 4, 3, [7] * 12)
    assert handling.LoadFile(good, 0) is True
    assert handling.get_LoadFailure() == ""
    assert handling.LoadFilePlane(str(tmp_path / "missing.fits"), 0, 0) is False
    assert handling.get_LoadFailure() == "No such file or directory"
