#!/usr/bin/python3
"""Contact sheets of the package's pictures, for looking at them (not committed).

    /usr/bin/python3 tools/art/contact_sheet.py [--zoom 2] [SUBSTRING...]

Writes /tmp/viduv_contact_<folder>.png, one sheet per picture folder, each
picture on a checkerboard (so transparency shows) with its name and size.
"""

import argparse
import os

from PIL import Image, ImageDraw, ImageFont

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def checker(w, h, cell=8):
    img = Image.new("RGBA", (w, h), (235, 235, 235, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, cell):
        for x in range((y // cell) % 2 * cell, w, cell * 2):
            d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=(205, 205, 205, 255))
    return img


def sheet(folder, files, zoom, max_side, out):
    font = ImageFont.truetype(FONT, 12)
    tiles = []
    for f in files:
        img = Image.open(os.path.join(folder, f)).convert("RGBA")
        z = zoom
        if max(img.size) * z > max_side:
            z = max_side / max(img.size)
        shown = img.resize((max(1, int(img.width * z)), max(1, int(img.height * z))), Image.LANCZOS)
        tiles.append((f, img.size, shown))
    width = 1400
    x = y = 8
    row_h = 0
    placed = []
    for name, size, shown in tiles:
        w = max(shown.width, 150)
        if x + w > width - 8:
            x, y = 8, y + row_h + 28
            row_h = 0
        placed.append((x, y, name, size, shown))
        x += w + 12
        row_h = max(row_h, shown.height)
    canvas = Image.new("RGBA", (width, y + row_h + 36), (255, 255, 255, 255))
    d = ImageDraw.Draw(canvas)
    for x, y, name, size, shown in placed:
        canvas.alpha_composite(checker(shown.width, shown.height), (x, y))
        canvas.alpha_composite(shown, (x, y))
        d.text((x, y + shown.height + 2), f"{name} {size[0]}x{size[1]}", fill=(0, 0, 0, 255), font=font)
    canvas.convert("RGB").save(out)
    print(out)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--zoom", type=float, default=1.0)
    p.add_argument("--max", type=int, default=420, help="largest side of a shown picture")
    p.add_argument("filters", nargs="*")
    a = p.parse_args()
    for root, _, files in sorted(os.walk(ASSETS)):
        pngs = sorted(f for f in files if f.endswith(".png")
                      and (not a.filters or any(s in f for s in a.filters)))
        if not pngs:
            continue
        rel = os.path.relpath(root, ASSETS).replace("/", "_")
        sheet(root, pngs, a.zoom, a.max, f"/tmp/viduv_contact_{rel}.png")


if __name__ == "__main__":
    main()
