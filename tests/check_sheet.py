#!/usr/bin/python3
"""Checks the sheets that folha_tests left in DIR by rendering them on the host.

For every DIR/<name>.tsv and DIR/<name>.pdf: the first line describes the sheet
(page width and height in mm, pages, cards per page, cut marks 1/0, "cards" for
a free sheet, "labels" or "tent" (a table tent: its card is the lower face, the
upper one the same turned 180°), the PDF's creator, the places left empty on
its first page); each other line is one card in the sheet's order: page, card
(or label) x y width height, the printed code's x y side (mm from the page's
top-left), modules of its QR Code, its texts' lines from the top (title,
highlight, caption, joined by "|"), each line's size in points (joined by
"|"), URL, and where its logo is printed (x y width height; empty: none).

The PDF is rendered with poppler (pdftoppm); each card is cropped by those
coordinates and decoded with ZXing, which must give its exact URL. Also
checked: page count and size (pdfinfo), the title, creator and creation date,
every font embedded (pdffonts), cards per page, the page read as a whole
holding just those codes, each once, the code's printed width and a white
quiet zone of at least 4 of its modules, no ink within 2 mm of a card's cut
line (1.5 mm of a label's edge), nothing outside the labels of a label sheet,
the texts' words, lines and sizes (pdftotext -bbox), every card of a sheet
broken into the same lines of as many words, the request to print at 100 %,
and the cut marks beside the used cards' edges (or none at all). A table
tent's upper face is its lower one turned 180° (both decode) and the dashed
fold runs across the page's middle. A logo is one image object of the PDF
however many cards, printed where the layout puts it.
DIR/calibracao.pdf must hold a 100 mm square and a 150 mm ruler at the size
printed.

DIR/<name>.csv, the sheet's list of cards, is checked against the rendered
sheet: its bytes (UTF-8 byte order mark, ";" between fields, CRLF line ends),
its header, one row per card, and each row's page and place (the label or
place on its page, counted from the page's first: on a first page begun at a
later label, the first card's place is that label's) holding the card whose
code ZXing reads as the row's address, for the row's unit and number.
"""
import csv
import html
import io
import pathlib
import re
import subprocess
import sys
import tempfile

import numpy
import zxingcpp

DPI = 300
WHITE = 245  # lighter than this is paper
DARK = 128


def px(mm):
    return mm * DPI / 25.4


def render(pdf, page, workdir):
    prefix = pathlib.Path(workdir) / f"{pdf.stem}-{page}"
    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", "-f", str(page), "-l", str(page),
                    "-singlefile", str(pdf), str(prefix)], check=True)
    data = prefix.with_suffix(".pgm").read_bytes()
    # Binary PGM: "P5", width, height, maxval, one whitespace, then the pixels.
    header = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width, height = int(header.group(1)), int(header.group(2))
    return numpy.frombuffer(data, numpy.uint8, width * height, header.end()).reshape(height, width)


def page_sizes(pdf, pages):
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", str(pages), str(pdf)], check=True,
                          capture_output=True, text=True).stdout
    sizes = re.findall(r"Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts", info)
    count = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    return count, [(float(w), float(h)) for w, h in sizes]


def region(image, x0, y0, x1, y1):
    """Pixels of a rectangle in mm, shrunk by one pixel on every side so that
    the antialiased edges of neighbouring drawing stay out."""
    return image[int(px(y0)) + 1:int(px(y1)) - 1, int(px(x0)) + 1:int(px(x1)) - 1]


class Sheet:
    def __init__(self, tsv):
        lines = tsv.read_text("utf-8").splitlines()
        head = lines[0].split("\t")
        self.name = tsv.stem
        self.pdf = tsv.with_suffix(".pdf")
        self.csv = tsv.with_suffix(".csv")
        self.width, self.height = float(head[2]), float(head[3])
        self.pages, self.per_page, self.marks = int(head[4]), int(head[5]), head[6] == "1"
        self.labels = head[7] in ("labels", "tent")
        self.tent = head[7] == "tent"
        self.creator = head[8]
        self.unused = int(head[9])  # places left empty on the first page
        self.cards = []
        self.shape = None  # the words of each line of the sheet's first card
        for line in lines[1:]:
            f = line.split("\t")
            self.cards.append(dict(page=int(f[0]), card=tuple(map(float, f[1:5])),
                                   code=tuple(map(float, f[5:8])), modules=int(f[8]),
                                   lines=f[9].split("|"), sizes=[float(v) for v in f[10].split("|")],
                                   url=f[11],
                                   logo=tuple(map(float, f[12].split())) if len(f) > 12 and f[12] else None))


def check_card(image, sheet, card, failures, where):
    cx, cy, cw, ch = card["card"]
    x, y, side = card["code"]
    module = side / card["modules"]
    quiet = 4 * module

    crop = image[int(px(cy)):int(px(cy + ch)), int(px(cx)):int(px(cx + cw))]
    result = zxingcpp.read_barcode(crop)
    got = result.text if result and result.valid else None
    if got != card["url"]:
        failures.append(f"{where}: decoded {got!r}, expected {card['url']!r}")

    # The quiet zone: a ring of 4 of the code's own modules around it, all white.
    ring = [region(image, x - quiet, y - quiet, x + side + quiet, y),
            region(image, x - quiet, y + side, x + side + quiet, y + side + quiet),
            region(image, x - quiet, y, x, y + side),
            region(image, x + side, y, x + side + quiet, y + side)]
    if any(part.min() < WHITE for part in ring):
        failures.append(f"{where}: the quiet zone of 4 modules is not all white")
    # The code printed at its size: from the first dark column to the last.
    columns = numpy.flatnonzero((image[int(px(y)):int(px(y + side)),
                                       int(px(x - quiet)):int(px(x + side + quiet))] < DARK).any(axis=0))
    printed = (columns[-1] - columns[0] + 1) * 25.4 / DPI if columns.size else 0
    if abs(printed - side) > 0.2:
        failures.append(f"{where}: the code is printed {printed:.2f} mm wide, not {side:.2f}")
    corner = image[int(px(y + module / 2)), int(px(x + module / 2))]
    if corner > DARK:
        failures.append(f"{where}: no dark module where the code should start")

    # Nothing within 2 mm of a card's cut line, 1.5 mm of a label's edge (a
    # table tent's face has the fold along its top).
    edge = 1.5 if sheet.labels else 2
    band = [region(image, cx, cy, cx + cw, cy + edge) if not sheet.tent else numpy.full(1, 255),
            region(image, cx, cy + ch - edge, cx + cw, cy + ch),
            region(image, cx, cy, cx + edge, cy + ch), region(image, cx + cw - edge, cy, cx + cw, cy + ch)]
    if any(part.size and part.min() < WHITE for part in band):
        failures.append(f"{where}: ink within {edge} mm of the card's edge")


def code_places(image, side=30):
    """Every code the decoder finds on the whole image, each once, with its
    centre in pixels: (text, x, y). It finds only some of many at once, and
    none of a dense sheet of small labels, so the page is read in overlapping
    windows of 70 mm, 20 mm apart (40 mm, 10 mm apart, for codes under 20 mm;
    half the page, a quarter apart, for codes too large for those); a code
    found in several windows at one place counts once."""
    window, stride = int(px(70)), int(px(20))
    if side < 20:
        window, stride = int(px(40)), int(px(10))
    if side > 40:
        window, stride = max(image.shape) // 2, max(image.shape) // 4
    found = []
    for top in range(0, max(1, image.shape[0] - stride), stride):
        for left in range(0, max(1, image.shape[1] - stride), stride):
            part = image[top:top + window, left:left + window].copy()
            for r in (r for r in zxingcpp.read_barcodes(part) if r.valid):
                p = r.position
                x = left + (p.top_left.x + p.bottom_right.x) / 2
                y = top + (p.top_left.y + p.bottom_right.y) / 2
                if not any(t == r.text and abs(x - fx) < px(3) and abs(y - fy) < px(3)
                           for t, fx, fy in found):
                    found.append((r.text, x, y))
    return found


def codes_on(image, side):
    return [text for text, _, _ in code_places(image, side)]


def check_all_codes(image, cards, failures, where):
    """The page read as a whole, not through the layout's own places: just
    the cards' codes are on it, each once."""
    found = sorted(codes_on(image, max(c["code"][2] for c in cards)))
    expected = sorted(c["url"] for c in cards)
    if found != expected:
        failures.append(f"{where}: the page holds {len(found)} codes, expected {len(expected)} "
                        f"({sorted(set(found) ^ set(expected))[:3]} differ)")


def check_marks(image, sheet, cards, failures, where):
    left = min(c["card"][0] for c in cards)
    top = min(c["card"][1] for c in cards)
    edges_x = sorted({round(x, 3) for c in cards for x in (c["card"][0], c["card"][0] + c["card"][2])})
    edges_y = sorted({round(y, 3) for c in cards for y in (c["card"][1], c["card"][1] + c["card"][3])})
    if not sheet.marks:
        # No marks: nothing at all outside the cards or labels.
        outside = image.copy()
        for c in cards:
            x, y, w, h = c["card"]
            outside[int(px(y)):int(px(y + h)) + 1, int(px(x)):int(px(x + w)) + 1] = 255
        if outside.min() < WHITE:
            failures.append(f"{where}: marks (or other drawing) outside the cards")
        return
    for x in edges_x:
        band = image[int(px(top - 6)):int(px(top - 1)), int(px(x)) - 2:int(px(x)) + 3]
        if band.size == 0 or band.min() >= WHITE:
            failures.append(f"{where}: no cut mark above the edge at x = {x} mm")
    for y in edges_y:
        band = image[int(px(y)) - 2:int(px(y)) + 3, int(px(left - 6)):int(px(left - 1))]
        if band.size == 0 or band.min() >= WHITE:
            failures.append(f"{where}: no cut mark left of the edge at y = {y} mm")


def font_height(raw):
    """The height of a line's box at 1 pt, as poppler gives a word's box:
    the embedded fonts' ascent less their descent (the same in both faces);
    and the part of it below the baseline."""
    ascents = {int(v) for v in re.findall(rb"/Ascent\s+(-?\d+)", raw)}
    descents = {int(v) for v in re.findall(rb"/Descent\s+(-?\d+)", raw)}
    if len(ascents) != 1 or len(descents) != 1:
        raise ValueError(f"the fonts' ascents {ascents} and descents {descents} differ")
    ascent, descent = ascents.pop(), descents.pop()
    return (ascent - descent) / 1000, -descent / (ascent - descent)


def words_on(pdf, page, failures, where):
    """Every word of the page with its box in mm."""
    run = subprocess.run(["pdftotext", "-bbox", "-f", str(page + 1), "-l", str(page + 1), str(pdf),
                          "-"], check=True, capture_output=True, text=True)
    # poppler reads the whole text, its ToUnicode map included, without a word.
    if run.stderr:
        failures.append(f"{where}: pdftotext complains: {run.stderr.strip()}")
    xml = run.stdout
    words = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">'
                         r'([^<]*)</word>', xml):
        x0, y0, x1, y1 = (float(v) * 25.4 / 72 for v in m.groups()[:4])
        words.append(dict(box=(x0, y0, x1, y1), text=html.unescape(m.group(5))))
    return words


def check_captions(sheet, page, cards, failures, where):
    """Each card's texts are the words inside it, line by line from the top,
    each line at its size; and every card of the sheet has as many lines of
    as many words (the same breaks)."""
    height, below = font_height(sheet.pdf.read_bytes())
    words = words_on(sheet.pdf, page, failures, where)
    for w in words:
        x0, y0, x1, y1 = w["box"]
        w["baseline"] = y1 - (y1 - y0) * below
    for n, card in enumerate(cards):
        cx, cy, cw, ch = card["card"]
        # A large line's box reaches past its ink: the word is where its
        # box's middle is.
        inside = [w for w in words if cx <= (w["box"][0] + w["box"][2]) / 2 <= cx + cw
                  and cy <= (w["box"][1] + w["box"][3]) / 2 <= cy + ch]
        rows = {}
        for w in inside:
            rows.setdefault(round(w["baseline"], 1), []).append(w)
        rows = [sorted(rows[y], key=lambda w: w["box"][0]) for y in sorted(rows)]
        texts = [" ".join(w["text"] for w in row) for row in rows]
        if texts != card["lines"]:
            failures.append(f"{where} card {n + 1}: lines {texts!r}, expected {card['lines']!r}")
            continue
        for row, expected in zip(rows, card["sizes"]):
            for w in row:
                size = (w["box"][3] - w["box"][1]) * 72 / 25.4 / height
                if abs(size - expected) > 0.05 or size < 6 - 0.05:
                    failures.append(f"{where} card {n + 1}: {w['text']!r} at {size:.2f} pt, "
                                    f"expected {expected:.2f}")
        shape = [len(row) for row in rows]
        if sheet.shape is None:
            sheet.shape = shape
        elif shape != sheet.shape:
            failures.append(f"{where} card {n + 1}: lines of {shape} words, the sheet's first "
                            f"card {sheet.shape}")


def check_logo(image, card, failures, where):
    """The logo printed where the layout puts it: its disc dark in the
    middle, its transparent corners white paper."""
    x, y, w, h = card["logo"]
    middle = image[int(px(y + h / 2)), int(px(x + w / 2))]
    corner = image[int(px(y + h * 0.03)), int(px(x + w * 0.03))]
    if middle > 200:
        failures.append(f"{where}: no logo where it should be (middle {middle})")
    if corner < WHITE:
        failures.append(f"{where}: the logo's transparent corner is not paper ({corner})")


def check_images(sheet, failures):
    """The logo is one image of the document (with its soft mask), however
    many cards draw it."""
    raw = sheet.pdf.read_bytes()
    images = len(re.findall(rb"/Subtype\s*/Image", raw)) - len(re.findall(rb"/SMask\s+\d+", raw))
    expected = 1 if any(c["logo"] for c in sheet.cards) else 0
    if images != expected:
        failures.append(f"{sheet.name}: {images} images, expected {expected}")


def check_tent(image, sheet, card, failures, where):
    """The upper face is the lower one turned 180° about the page's centre:
    it decodes turned back, and its pixels are the lower face's; the fold is
    a dashed line across the page's middle."""
    cx, cy, cw, ch = card["card"]
    lower = image[int(px(cy)):int(px(cy + ch)), int(px(cx)):int(px(cx + cw))]
    top = sheet.height - cy - ch
    left = sheet.width - cx - cw
    upper = image[int(px(top)):int(px(top)) + lower.shape[0], int(px(left)):int(px(left)) + lower.shape[1]]
    turned = numpy.rot90(upper, 2).copy()
    result = zxingcpp.read_barcode(turned)
    if not result or not result.valid or result.text != card["url"]:
        failures.append(f"{where}: the upper face turned back reads {result and result.text!r}")
    if turned.shape == lower.shape:
        differ = (numpy.abs(turned.astype(int) - lower.astype(int)) > 128).mean()
        if differ > 0.01:
            failures.append(f"{where}: the upper face differs from the lower one turned "
                            f"({differ:.1%} of its pixels)")
    # Just under the fold, nothing of the lower face's code: it is the
    # fold's own row that is dashed.
    middle = int(px(sheet.height / 2))
    band = image[middle - 2:middle + 3, int(px(5)):int(px(sheet.width - 5))]
    dark = (band < DARK).any(axis=0).mean()
    if not 0.4 < dark < 0.8:
        failures.append(f"{where}: the fold's row is {dark:.0%} dark, not a dashed line")


def check_document(sheet, failures):
    info = subprocess.run(["pdfinfo", str(sheet.pdf)], check=True, capture_output=True,
                          text=True).stdout
    for field, expected in (("Title", "QRCodes"), ("Creator", sheet.creator)):
        got = re.search(rf"^{field}:\s+(.*)$", info, re.M)
        if not got or got.group(1).strip() != expected:
            failures.append(f"{sheet.name}: {field} {got and got.group(1)!r}, expected {expected!r}")
    if not re.search(r"^CreationDate:\s+\S", info, re.M):
        failures.append(f"{sheet.name}: no creation date")
    fonts = subprocess.run(["pdffonts", str(sheet.pdf)], check=True, capture_output=True,
                           text=True).stdout.splitlines()[2:]
    if not fonts:
        failures.append(f"{sheet.name}: no font")
    for font in fonts:
        # name, type words, encoding, then emb sub uni.
        fields = font.split()
        if "DejaVuSans" not in fields[0] or fields[-5] != "yes":
            failures.append(f"{sheet.name}: font not embedded or not ours: {font}")


LIST_HEADER = ["arquivo", "unidade", "atendimento", "endereco", "pagina", "posicao"]


def read_list(path, failures):
    """The list's rows after its header, or None when its bytes are wrong."""
    raw = path.read_bytes()
    where = path.name
    if not raw.startswith(b"\xef\xbb\xbf"):
        failures.append(f"{where}: no UTF-8 byte order mark")
    if raw.count(b"\n") != raw.count(b"\r\n") or not raw.endswith(b"\r\n"):
        failures.append(f"{where}: lines not all ended by CRLF")
    rows = list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline=""), delimiter=";"))
    if not rows or rows[0] != LIST_HEADER:
        failures.append(f"{where}: header {rows[0] if rows else None!r}")
        return None
    for n, row in enumerate(rows[1:], 2):
        if len(row) != len(LIST_HEADER):
            failures.append(f"{where} line {n}: {len(row)} fields")
            return None
    return [dict(zip(LIST_HEADER, row)) for row in rows[1:]]


def check_list_page(image, rows, cards, unused, failures, where):
    """Each row of the page names by its place the card whose code reads as
    its address; the page's first `unused` places hold no card."""
    for row in rows:
        place = int(row["posicao"])
        if not unused < place <= unused + len(cards):
            failures.append(f"{where}: place {place} of {row['arquivo']} holds no card")
            continue
        cx, cy, cw, ch = cards[place - unused - 1]["card"]
        result = zxingcpp.read_barcode(image[int(px(cy)):int(px(cy + ch)), int(px(cx)):int(px(cx + cw))])
        got = result.text if result and result.valid else None
        if got != row["endereco"]:
            failures.append(f"{where} place {place}: the card reads {got!r}, the list says {row['endereco']!r}")
        name = f"_U{int(row['unidade']):07d}A{int(row['atendimento']):07d}.bmp"
        query = f"/mesavia.html?und={row['unidade']}&atd={row['atendimento']}"
        if not row["arquivo"].endswith(name) or not row["endereco"].endswith(query):
            failures.append(f"{where} place {place}: {row['arquivo']} and {row['endereco']} are "
                            f"not unit {row['unidade']}, number {row['atendimento']}")


def check_sheet(sheet, workdir):
    failures = []
    raw = sheet.pdf.read_bytes()
    if not re.search(rb"/ViewerPreferences\s*<<[^>]*/PrintScaling\s*/None", raw):
        failures.append(f"{sheet.name}: no /PrintScaling /None in the viewer preferences")
    check_document(sheet, failures)
    check_images(sheet, failures)
    rows = read_list(sheet.csv, failures) if sheet.csv.exists() else None
    if not sheet.csv.exists():
        failures.append(f"{sheet.csv.name} is missing")
    elif rows is not None and len(rows) != len(sheet.cards):
        failures.append(f"{sheet.csv.name}: {len(rows)} rows for {len(sheet.cards)} cards")
    count, sizes = page_sizes(sheet.pdf, sheet.pages)
    if count != sheet.pages:
        failures.append(f"{sheet.name}: {count} pages, expected {sheet.pages}")
    for w, h in sizes:
        if abs(w - sheet.width * 72 / 25.4) > 0.05 or abs(h - sheet.height * 72 / 25.4) > 0.05:
            failures.append(f"{sheet.name}: page of {w} x {h} pt, expected {sheet.width} x {sheet.height} mm")
    for page in range(sheet.pages):
        cards = [c for c in sheet.cards if c["page"] == page]
        before = max(0, page * sheet.per_page - sheet.unused)
        room = sheet.per_page - (sheet.unused if page == 0 else 0)
        expected = min(room, len(sheet.cards) - before)
        where = f"{sheet.name} page {page + 1}"
        if len(cards) != expected:
            failures.append(f"{where}: {len(cards)} cards, expected {expected}")
        image = render(sheet.pdf, page + 1, workdir)
        for n, card in enumerate(cards):
            check_card(image, sheet, card, failures, f"{where} card {n + 1}")
            if card["logo"]:
                check_logo(image, card, failures, f"{where} card {n + 1}")
        check_all_codes(image, cards * (2 if sheet.tent else 1), failures, where)
        if sheet.tent:
            for card in cards:
                check_tent(image, sheet, card, failures, where)
        else:
            check_marks(image, sheet, cards, failures, where)
        check_captions(sheet, page, cards, failures, where)
        if rows is not None:
            check_list_page(image, [r for r in rows if int(r["pagina"]) == page + 1], cards,
                            sheet.unused if page == 0 else 0, failures,
                            f"{sheet.csv.name} page {page + 1}")
    return failures


def dark_runs(line):
    """Start and length of every run of dark pixels."""
    dark = numpy.concatenate(([False], line < DARK, [False]))
    edges = numpy.flatnonzero(dark[1:] != dark[:-1])
    return list(zip(edges[::2], edges[1::2] - edges[::2]))


def check_calibration(pdf, workdir):
    failures = []
    image = render(pdf, 1, workdir)
    # The square's sides are the two columns dark over the longest stretch.
    columns = (image < DARK).sum(axis=0)
    sides = numpy.flatnonzero(columns > px(90))
    if len(sides) < 2:
        return [f"{pdf.name}: no 100 mm square found"]
    measured = (sides[-1] - sides[0]) * 25.4 / DPI
    if abs(measured - 100) > 0.3:
        failures.append(f"{pdf.name}: the square measures {measured:.2f} mm, not 100")
    longest = max((length for row in image for _, length in dark_runs(row)), default=0)
    ruler = longest * 25.4 / DPI
    if abs(ruler - 150) > 0.3:
        failures.append(f"{pdf.name}: the ruler measures {ruler:.2f} mm, not 150")
    return failures


def main(folder):
    folder = pathlib.Path(folder)
    sheets = sorted(folder.glob("*.tsv"))
    if not sheets:
        print(f"{folder}: no sheets listed")
        return 1
    failures = []
    with tempfile.TemporaryDirectory() as workdir:
        for tsv in sheets:
            sheet = Sheet(tsv)
            failures += check_sheet(sheet, workdir)
            print(f"{sheet.name}: {len(sheet.cards)} cards on {sheet.pages} pages checked")
        calibration = folder / "calibracao.pdf"
        if calibration.exists():
            failures += check_calibration(calibration, workdir)
            print("calibracao: checked")
        else:
            failures.append("calibracao.pdf is missing")
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
