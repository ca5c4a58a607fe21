#!/usr/bin/python3
"""Reads back, with a real decoder, the images that a test program wrote.

DIR/expected.tsv, and any expected.tsv in a folder under DIR, lists one image a
line: its file name (relative to the list's folder), a tab, and the exact text
that the image must decode to. Every listed image is decoded
with ZXing; the check fails unless each one gives exactly its text.
"""
import pathlib
import struct
import sys

import numpy
import zxingcpp


def read_bmp(path):
    """A 24-bit bottom-up BMP as an RGB array, parsed by hand so that no
    image library can paper over a wrong header."""
    data = path.read_bytes()
    if data[:2] != b"BM":
        raise ValueError(f"{path.name}: not a BMP file")
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bits, = struct.unpack_from("<H", data, 28)
    if bits != 24 or height <= 0:
        raise ValueError(f"{path.name}: expected a bottom-up 24-bit image")
    stride = (width * 24 + 31) // 32 * 4
    rows = numpy.frombuffer(data, numpy.uint8, stride * height, offset)
    pixels = rows.reshape(height, stride)[:, : width * 3].reshape(height, width, 3)
    return numpy.ascontiguousarray(pixels[::-1, :, ::-1])  # top row first, RGB


def main(folder):
    folder = pathlib.Path(folder)
    cases = [
        (manifest.parent / name, expected)
        for manifest in sorted(folder.rglob("expected.tsv"))
        for name, expected in (line.split("\t", 1) for line in manifest.read_text("utf-8").splitlines() if line)
    ]
    if not cases:
        print(f"{folder}: no images listed")
        return 1
    failed = 0
    for name, expected in cases:
        try:
            result = zxingcpp.read_barcode(read_bmp(name))
            got = result.text if result and result.valid else None
        except (OSError, ValueError) as error:
            got = f"<{error}>"
        if got != expected:
            failed += 1
            print(f"FAIL {name.relative_to(folder)}: decoded {got!r}, expected {expected!r}")
    print(f"decoded: {len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
