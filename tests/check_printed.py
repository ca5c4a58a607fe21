#!/usr/bin/python3
"""Checks the sheets that folha_tests printed through the system's spooler
(a cups-pdf queue, which writes each job as a PDF) against our own PDF of
the same sheet, both rendered on the host.

For every DIR/<name>-impressa.pdf (the job as the spooler wrote it) beside
DIR/<name>.pdf (our sheet) and DIR/<name>.lado (the printed code's side in
mm): the same page count and page size, every code of our sheet found on the
job's page by ZXing with the same text, its centre within 0.3 mm of where it
stands on our sheet, and its printed side, from its first dark column (row)
to its last, within 0.2 mm of the side asked for.

Exits 77 (a skip) when DIR holds no printed sheet: CUPS could not run.
"""
import pathlib
import sys
import tempfile

import numpy

from check_sheet import DARK, DPI, code_places, page_sizes, px, render

PLACE_MM = 0.3
SIDE_MM = 0.2


def page_count(pdf):
    count, _ = page_sizes(pdf, 1)
    return count


def printed_side(image, x, y, side):
    """The dark extent, in mm, across and down, of the code centred at (x, y)
    px: its quiet zone (at least 4 of its modules) keeps the neighbours out."""
    reach = px(side / 2 + 1)
    crop = image[int(y - reach):int(y + reach), int(x - reach):int(x + reach)] < DARK
    columns = numpy.flatnonzero(crop.any(axis=0))
    rows = numpy.flatnonzero(crop.any(axis=1))
    if not columns.size or not rows.size:
        return 0, 0
    return ((columns[-1] - columns[0] + 1) * 25.4 / DPI, (rows[-1] - rows[0] + 1) * 25.4 / DPI)


def check_printed(ours, printed, side, workdir):
    failures = []
    name = printed.name
    pages = page_count(ours)
    if page_count(printed) != pages:
        failures.append(f"{name}: {page_count(printed)} pages, ours has {pages}")
        return failures
    _, our_sizes = page_sizes(ours, pages)
    _, printed_sizes = page_sizes(printed, pages)
    for page in range(pages):
        where = f"{name} page {page + 1}"
        (w, h), (pw, ph) = our_sizes[page], printed_sizes[page]
        if abs(w - pw) > 1 or abs(h - ph) > 1:
            failures.append(f"{where}: {pw} x {ph} pt, ours {w} x {h}")
            continue
        expected = {text: (x, y) for text, x, y in code_places(render(ours, page + 1, workdir))}
        if not expected:
            # Nothing to compare would pass any job.
            failures.append(f"{where}: ZXing finds no code on our own sheet")
            continue
        image = render(printed, page + 1, workdir)
        found = {text: (x, y) for text, x, y in code_places(image)}
        worst_place = worst_side = 0
        for text, (x, y) in sorted(expected.items()):
            if text not in found:
                failures.append(f"{where}: {text} not found on the printed page")
                continue
            fx, fy = found[text]
            dx, dy = (fx - x) * 25.4 / DPI, (fy - y) * 25.4 / DPI
            if abs(dx) > PLACE_MM or abs(dy) > PLACE_MM:
                failures.append(f"{where}: {text} printed {dx:+.2f}, {dy:+.2f} mm off its place")
            across, down = printed_side(image, fx, fy, side)
            worst_place = max(worst_place, abs(dx), abs(dy))
            worst_side = max(worst_side, abs(across - side), abs(down - side))
            if abs(across - side) > SIDE_MM or abs(down - side) > SIDE_MM:
                failures.append(f"{where}: {text} printed {across:.2f} x {down:.2f} mm, "
                                f"not {side:.2f}")
        extra = set(found) - set(expected)
        if extra:
            failures.append(f"{where}: codes not on our sheet: {sorted(extra)[:3]}")
        print(f"{where}: {len(expected)} codes, side {side:.2f} mm, checked: at most "
              f"{worst_place:.2f} mm off their places, sides at most {worst_side:.2f} mm off")
    return failures


def main(folder):
    folder = pathlib.Path(folder)
    printed = sorted(folder.glob("*-impressa.pdf"))
    if not printed:
        print(f"{folder}: no printed sheet (CUPS could not run here)")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as workdir:
        for job in printed:
            stem = job.name[:-len("-impressa.pdf")]
            ours = folder / f"{stem}.pdf"
            side = float((folder / f"{stem}.lado").read_text())
            failures += check_printed(ours, job, side, workdir)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
