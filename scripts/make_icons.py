#!/usr/bin/python3
"""Draws the program's two icons and writes them as .ico files.

app/window/mesavia.ico (the program's main icon): a small QR-like symbol, three
finder squares and a few modules, dark blue on white.
app/window/fmMain.ico (the window's icon): a card with a symbol on it, in maroon.

Each file holds a 32x32 and a 16x16 image, 32 bits per pixel with an AND mask.
"""
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent


def finder(pixels, size, x0, y0, unit, ink):
    for y in range(7 * unit):
        for x in range(7 * unit):
            mx, my = x // unit, y // unit
            ring = mx in (0, 6) or my in (0, 6)
            core = 2 <= mx <= 4 and 2 <= my <= 4
            if (ring or core) and 0 <= x0 + x < size and 0 <= y0 + y < size:
                pixels[y0 + y][x0 + x] = ink


def symbol_picture(size, ink, paper, margin):
    """A 21-module symbol-like picture filling size x size pixels."""
    pixels = [[paper] * size for _ in range(size)]
    unit = max(1, (size - 2 * margin) // 21)
    offset = (size - 21 * unit) // 2
    for corner in ((0, 0), (14, 0), (0, 14)):
        finder(pixels, size, offset + corner[0] * unit, offset + corner[1] * unit, unit, ink)
    # a fixed scatter of data modules
    for i in range(60):
        mx, my = (i * 7 + 3) % 21, (i * 11 + 5) % 21
        if (mx < 8 and my < 8) or (mx > 12 and my < 8) or (mx < 8 and my > 12):
            continue
        for y in range(unit):
            for x in range(unit):
                px, py = offset + mx * unit + x, offset + my * unit + y
                if 0 <= px < size and 0 <= py < size:
                    pixels[py][px] = ink
    return pixels


def card_picture(size, ink, paper):
    """A rounded card with a small symbol on it, on a transparent ground."""
    clear = None
    pixels = [[clear] * size for _ in range(size)]
    top, bottom = size // 8, size - size // 8
    for y in range(top, bottom):
        for x in range(size):
            edge = y in (top, bottom - 1) or x in (0, size - 1)
            pixels[y][x] = ink if edge else paper
    inner = symbol_picture(bottom - top - 4, ink, paper, 0)
    for y, row in enumerate(inner):
        for x, colour in enumerate(row):
            px = (size - len(row)) // 2 + x
            if 0 <= px < size:
                pixels[top + 2 + y][px] = colour
    return pixels


def image_bytes(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour_rows = []
    mask_rows = []
    mask_stride = (size + 31) // 32 * 4
    for row in reversed(pixels):  # bottom-up
        colour = bytearray()
        mask = bytearray(mask_stride)
        for x, pixel in enumerate(row):
            if pixel is None:
                colour += b"\0\0\0\0"
                mask[x // 8] |= 0x80 >> (x % 8)
            else:
                r, g, b = pixel
                colour += bytes((b, g, r, 255))
        colour_rows.append(bytes(colour))
        mask_rows.append(bytes(mask))
    return header + b"".join(colour_rows) + b"".join(mask_rows)


def write_icon(path, pictures):
    images = [image_bytes(p) for p in pictures]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for picture, data in zip(pictures, images):
        size = len(picture)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    path.write_bytes(out + b"".join(images))


def main():
    navy, white, maroon, cream = (20, 40, 110), (255, 255, 255), (128, 0, 0), (250, 244, 230)
    write_icon(ROOT / "app" / "window" / "mesavia.ico",
               [symbol_picture(32, navy, white, 2), symbol_picture(16, navy, white, 0)])
    write_icon(ROOT / "app" / "window" / "fmMain.ico", [card_picture(32, maroon, cream), card_picture(16, maroon, cream)])


if __name__ == "__main__":
    main()
