#!/usr/bin/python3
"""Checks that the sheets folha_tests left in DIR draw exactly as recorded.

  sheet_pixels.py DIR REFERENCE          compare every page with REFERENCE
  sheet_pixels.py DIR REFERENCE --write  record DIR's pages as REFERENCE

Every DIR/*.pdf is rendered with poppler (pdftoppm) at 300 dpi in colour, and
each page's pixels are hashed (SHA-256): REFERENCE holds one line a page,
"<sheet> <page> <hash>". A sheet of REFERENCE that DIR lacks, a page more or
less, or one pixel that differs fails. A sheet of DIR that REFERENCE does not
hold is named and left alone (a new layout records its pages with --write).
The pages depend on what the sheet program draws, not on when: the PDF's
creation date is not drawn. The reference was recorded from the sheets as
they stood before the PDF's drawing was sped up, so that speed changes
nothing that is printed.
"""
import hashlib
import pathlib
import re
import subprocess
import sys
import tempfile

DPI = 300


def page_hashes(pdf, workdir):
    prefix = pathlib.Path(workdir) / pdf.stem
    subprocess.run(["pdftoppm", "-r", str(DPI), str(pdf), str(prefix)], check=True)
    # pdftoppm numbers the pages with as many digits as the last one needs.
    pages = sorted(pathlib.Path(workdir).glob(f"{pdf.stem}-*.ppm"),
                   key=lambda p: int(re.search(r"-(\d+)\.ppm$", p.name).group(1)))
    hashes = [hashlib.sha256(p.read_bytes()).hexdigest() for p in pages]
    for p in pages:
        p.unlink()
    return hashes


def rendered(folder):
    sheets = {}
    with tempfile.TemporaryDirectory() as workdir:
        for pdf in sorted(folder.glob("*.pdf")):
            sheets[pdf.stem] = page_hashes(pdf, workdir)
    return sheets


def read_reference(path):
    sheets = {}
    for line in path.read_text().splitlines():
        name, page, digest = line.split()
        sheets.setdefault(name, []).append((int(page), digest))
    return {name: [digest for _, digest in sorted(pages)] for name, pages in sheets.items()}


def main(folder, reference, write):
    sheets = rendered(pathlib.Path(folder))
    reference = pathlib.Path(reference)
    if write:
        reference.write_text("".join(f"{name} {page} {digest}\n"
                                     for name, pages in sheets.items()
                                     for page, digest in enumerate(pages, 1)))
        print(f"{reference}: {sum(map(len, sheets.values()))} pages recorded")
        return 0
    failures = []
    for name, expected in read_reference(reference).items():
        pages = sheets.get(name)
        if pages is None:
            failures.append(f"{name}.pdf is missing")
        elif len(pages) != len(expected):
            failures.append(f"{name}: {len(pages)} pages, recorded {len(expected)}")
        else:
            failures += [f"{name}: page {page} draws differently"
                         for page, (got, want) in enumerate(zip(pages, expected), 1)
                         if got != want]
            print(f"{name}: {len(pages)} pages drawn as recorded")
    for name in sorted(set(sheets) - set(read_reference(reference))):
        print(f"{name}: not recorded, not compared")
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4) or sys.argv[3:] not in ([], ["--write"]):
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:] == ["--write"]))
