#!/usr/bin/env python3
"""Makes data/screen/Scene0.bmp: the 1280 x 800, 24-bit template whose headers
every prepared screen image takes over. Its pixels are a plain desktop (a soft
background, desktop icons, one window with a title bar, text lines and buttons,
a taskbar) so it is also a neutral picture to try the simulators on.

    scripts/make-scene0.py            writes data/screen/Scene0.bmp
    scripts/make-scene0.py OUTFILE    writes OUTFILE instead

Standard library only; the output is the same on every run."""
import os
import struct
import sys

W, H = 1280, 800
ROW = W * 3  # already a multiple of 4


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data", "screen", "Scene0.bmp")
    # Rows of (r, g, b) from the top; the file stores them bottom-up.
    pix = [[(0, 0, 0)] * W for _ in range(H)]
    for y in range(H):
        shade = y / (H - 1)
        colour = (int(58 + 40 * shade), int(96 + 50 * shade), int(140 + 40 * shade))
        pix[y] = [colour] * W

    def rect(x0, y0, x1, y1, colour):
        for y in range(max(y0, 0), min(y1, H)):
            row = pix[y]
            for x in range(max(x0, 0), min(x1, W)):
                row[x] = colour

    # Desktop icons with their captions.
    for i, colour in enumerate([(236, 196, 84), (96, 178, 104), (214, 92, 84), (232, 232, 232)]):
        top = 24 + i * 96
        rect(28, top, 76, top + 48, colour)
        rect(22, top + 56, 82, top + 62, (240, 240, 240))
    # A window: border, title bar with its buttons, a menu line, a document with
    # text lines, and two buttons.
    rect(200, 90, 1100, 650, (70, 70, 70))
    rect(202, 92, 1098, 648, (246, 246, 246))
    rect(202, 92, 1098, 124, (44, 88, 160))
    rect(212, 102, 420, 114, (230, 236, 248))
    for i, colour in enumerate([(200, 200, 200), (200, 200, 200), (220, 70, 60)]):
        rect(1010 + i * 28, 100, 1032 + i * 28, 116, colour)
    rect(202, 124, 1098, 148, (228, 228, 228))
    for i in range(6):
        rect(214 + i * 70, 131, 260 + i * 70, 141, (90, 90, 90))
    rect(230, 170, 1070, 560, (255, 255, 255))
    rect(230, 170, 1070, 171, (180, 180, 180))
    lengths = [780, 640, 720, 300, 0, 760, 700, 590, 660, 410, 0, 740, 520]
    for i, length in enumerate(lengths):
        if length:
            rect(256, 196 + i * 26, 256 + length, 208 + i * 26, (40, 40, 40) if i else (20, 60, 150))
    rect(860, 590, 960, 624, (44, 120, 208))
    rect(880, 602, 940, 612, (255, 255, 255))
    rect(976, 590, 1076, 624, (214, 214, 214))
    rect(996, 602, 1056, 612, (60, 60, 60))
    # Taskbar with a start button, open programs and a clock.
    rect(0, 760, W, H, (32, 36, 44))
    rect(8, 766, 40, 794, (60, 140, 220))
    for i in range(3):
        rect(60 + i * 150, 768, 200 + i * 150, 792, (62, 68, 80) if i else (90, 100, 120))
    rect(1180, 772, 1264, 788, (210, 210, 210))

    image = bytearray()
    for y in range(H - 1, -1, -1):
        for r, g, b in pix[y]:
            image += bytes((b, g, r))
    assert len(image) == ROW * H == 3072000
    header = b"BM" + struct.pack("<IHHI", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(out, "wb") as f:
        f.write(header + info + image)


if __name__ == "__main__":
    main()
