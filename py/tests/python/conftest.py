"""Shared fixtures of the vyxWidgets tests: one QApplication for the whole run, headless."""
import os
import struct
import subprocess
import sys

import pytest
from PySide2.QtWidgets import QApplication

OUTPUT_DIR = os.environ.get("VYX_OUTPUT_DIR", "")


@pytest.fixture(scope="session", autouse=True)
def app():
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    return QApplication.instance() or QApplication([])


def run_script(script, env=None, **options):
    """Runs the script in a fresh interpreter, headless, with the test's environment (or env): a
    crash ends that interpreter only. Its output comes back as text."""
    environment = dict(os.environ if env is None else env, QT_QPA_PLATFORM="offscreen")
    return subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120,
                          env=environment, **options)


def write_fits_image(path, width, height, values):
    """A 16-bit primary image; values row 1 (the bottom row) first."""
    cards = [
        "SIMPLE  =                    T",
        "BITPIX  =                   16",
        "NAXIS   =                    2",
        f"NAXIS1  = {width:20d}",
        f"NAXIS2  = {height:20d}",
        "END",
    ]
    header = "".join(card.ljust(80) for card in cards)
    header = header.ljust((len(header) + 2879) // 2880 * 2880)
    data = struct.pack(f">{width * height}h", *[int(v) for v in values])
    data = data.ljust((len(data) + 2879) // 2880 * 2880, b"\0")
    with open(path, "wb") as file:
        file.write(header.encode("ascii") + data)
    return str(path)


def float32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def colour_map(name):
    """The 256 colours of a colour-map file, packed as the image library packs them."""
    colours = []
    with open(os.path.join(OUTPUT_DIR, "colourmaps", name + ".lut")) as file:
        for line in file:
            if len(colours) == 256:
                break
            red, green, blue = (int(float32(float32(float(c)) * 255.0)) for c in line.split()[:3])
            colours.append(0xFF000000 | red << 16 | green << 8 | blue)
    return colours


def expected_colour(value, low, high, name="real"):
    index = min(255, max(0, int((value - low) / (high - low) * 255.0 // 1)))
    return colour_map(name)[index]
