#!/usr/bin/python3
"""The program's icon: the target mouse of the board on its blue card, drawn
square at each size the desktop asks for, into packaging/icons/<size>/viduv.png.

    /usr/bin/python3 tools/art/app_icon.py

Drawn at each size from the same shapes as the tile (characters.py), not
scaled from the 169 x 164 picture, so the large icons stay sharp. The output
is deterministic, like make_art.py's.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import characters  # noqa: E402
import style as st  # noqa: E402

SIZES = (48, 64, 128, 256, 512)
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "icons")
# The icon is drawn in a 169 x 169 box: the tile's width.
BOX = characters.TILE_W


def draw(size):
    s, ctx = st.new(size, size)
    ctx.scale(size / BOX, size / BOX)
    # The card, stretched from 164 to 169 points high: square.
    ctx.save()
    ctx.scale(1.0, BOX / characters.TILE_H)
    characters.card(ctx, "target")
    ctx.restore()
    # The mouse's head without its note plate, enlarged and centred on the card.
    characters.draw_mouse(ctx, BOX / 2, BOX / 2 + 9, mood="eager", scale=1.3, plate=False)
    return s


def main():
    for size in SIZES:
        folder = os.path.join(OUT, f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "viduv.png")
        with open(path, "wb") as f:
            f.write(st.encode(draw(size)))
        print(path)


if __name__ == "__main__":
    main()
