#!/usr/bin/env python3
"""Writes Dialtrim's Windows icon from its PNG: one 64 x 64 image in 256 colours (8 bits a pixel),
in the BMP form every Windows since 95 reads (XP cannot read a PNG inside an icon).

    tools/icon/make-ico.py [src/ui/qt/icons/dialtrim.png [src/ui/win32/dialtrim.ico]]
    tools/icon/make-ico.py --check     # fails when the checked-in icon is not what the PNG gives

The PNG (drawn by src/ui/qt/icons/make_icon.cpp) is already indexed to 256 colours, so its palette and
pixels go into the icon unchanged; its alpha becomes the icon's 1-bit mask. Standard library only.
"""
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DEFAULT_PNG = ROOT / "src/ui/qt/icons/dialtrim.png"
DEFAULT_ICO = ROOT / "src/ui/win32/dialtrim.ico"
# Pixels at least this opaque are drawn; the rest show what lies behind the icon.
OPAQUE_FROM = 128


def read_indexed_png(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG file")
    pos, chunks = 8, {}
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.setdefault(kind, b"")
        chunks[kind] += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if (depth, colour_type, interlace) != (8, 3, 0):
        raise SystemExit(f"{path}: expected an 8-bit indexed, non-interlaced PNG")
    plte = chunks[b"PLTE"]
    palette = [tuple(plte[i:i + 3]) for i in range(0, len(plte), 3)]
    alpha = list(chunks.get(b"tRNS", b"")) + [255] * (len(palette) - len(chunks.get(b"tRNS", b"")))
    raw = zlib.decompress(chunks[b"IDAT"])
    rows, previous, stride = [], bytearray(width), width + 1
    for y in range(height):
        kind, line = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        for x in range(width):
            left = line[x - 1] if x else 0
            up = previous[x]
            corner = previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[x] = (line[x] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, palette, alpha, rows


def icon_bytes(width, height, palette, alpha, rows):
    palette = (palette + [(0, 0, 0)] * 256)[:256]
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 8, 0, 0, 0, 0, 256, 0)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    # A clear pixel must be black in the colour part, so that the mask alone decides what shows
    # (the screen is ANDed with the mask, then XORed with the colour).
    if (0, 0, 0) not in palette:
        raise SystemExit("the palette has no black entry for the clear pixels")
    black = palette.index((0, 0, 0))
    pixels, mask = b"", b""
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(rows):  # a BMP is stored bottom row first
        clear = [alpha[index] < OPAQUE_FROM for index in row]
        pixels += bytes(black if clear[x] else row[x] for x in range(width)).ljust((width + 3) // 4 * 4, b"\0")
        bits = bytearray(mask_stride)
        for x in range(width):
            if clear[x]:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    image = header + colours + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


def main(arguments):
    check = arguments[:1] == ["--check"]
    if check:
        arguments = arguments[1:]
    png = Path(arguments[0]) if arguments else DEFAULT_PNG
    ico = Path(arguments[1]) if len(arguments) > 1 else DEFAULT_ICO
    made = icon_bytes(*read_indexed_png(png))
    if check:
        if not ico.exists() or ico.read_bytes() != made:
            print(f"{ico} is not what {png} gives; run {sys.argv[0]}", file=sys.stderr)
            return 1
        return 0
    ico.write_bytes(made)
    print(ico)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
