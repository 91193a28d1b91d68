#!/usr/bin/python3
"""Draws the demo notices' banners of the notices service (service/demo/).

Run with Debian's Python (the packages of tools/install-tool-deps.sh):

    /usr/bin/python3 tools/art/service_demo.py [--out DIR]

Two banners at the notice board's banner size (600 x 250): a new song, as a
PNG, and the light-up piano, as a JPEG, so that the demo shows both kinds of
picture the game stores. The same inputs give the same bytes.
"""

import argparse
import hashlib
import io
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import style as st  # noqa: E402
import characters  # noqa: E402
import icons  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "service", "demo")
W, H = 600, 250


def sky(ctx):
    ctx.rectangle(0, 0, W, H)
    ctx.set_source(st.vgrad(0, H, (0, st.SKY_TOP), (1, st.SKY_LOW)))
    ctx.fill()


def keyboard(ctx, x, y, keys, key_w, key_h, lit=None):
    """A row of white keys with black keys over them; key `lit` glows green."""
    for i in range(keys):
        st.rounded_rect(ctx, x + i * key_w, y, key_w - 2, key_h, 4)
        st.fill_stroke(ctx, st.GREEN if i == lit else st.WHITE, st.INK, 2)
    for i in range(keys - 1):
        if i % 7 in (2, 6):
            continue
        st.rounded_rect(ctx, x + (i + 1) * key_w - key_w * 0.3 - 1, y, key_w * 0.6, key_h * 0.6, 3)
        st.fill_stroke(ctx, st.INK)


def new_song():
    s, ctx = st.new(W, H)
    sky(ctx)
    ctx.rectangle(0, H - 64, W, 64)
    st.color(ctx, st.GRASS)
    ctx.fill()
    keyboard(ctx, 40, H - 92, 10, 30, 80)
    for i, (x, y) in enumerate(((380, 60), (450, 40), (520, 72))):
        icons.music_note(ctx, x, y, 34 + 6 * (i % 2), st.GOLD_DARK if i == 1 else st.BLUE_DARK)
    ctx.save()
    ctx.translate(470, 170)
    characters.draw_mouse(ctx, 0, 0, mood="happy", plate=False)
    ctx.restore()
    st.text(ctx, "新歌上线", 190, 62, 46, st.WHITE, outline=st.BLUE_DARK, outline_width=4, bold=1.0)
    st.text(ctx, "《欢乐颂》快来弹一弹", 190, 118, 28, st.INK, bold=0.6)
    return s


def light_piano():
    s, ctx = st.new(W, H)
    ctx.rectangle(0, 0, W, H)
    ctx.set_source(st.vgrad(0, H, (0, st.rgb("#ffe7b8")), (1, st.CREAM)))
    ctx.fill()
    for k in range(6):
        a = k * math.pi / 3
        ctx.new_sub_path()
        ctx.arc(500 + 70 * math.cos(a), 80 + 40 * math.sin(a), 10, 0, 2 * math.pi)
    st.color(ctx, st.GOLD, 0.6)
    ctx.fill()
    st.rounded_rect(ctx, 30, 150, 380, 80, 12)
    st.fill_stroke(ctx, st.WOOD_DARK, st.INK, 3)
    keyboard(ctx, 42, 160, 12, 30, 62, lit=4)
    icons.bluetooth(ctx, 500, 82, 56, st.BLUE)
    ctx.save()
    ctx.translate(515, 190)
    characters.draw_cat(ctx, 0, 0, look=1, mood="alert")
    ctx.restore()
    st.text(ctx, "连上智能钢琴", 215, 52, 42, st.WHITE, outline=st.ORANGE_DARK, outline_width=4, bold=1.0)
    st.text(ctx, "跟着灯光一起弹", 215, 106, 28, st.INK, bold=0.6)
    return s


def jpeg(surface):
    img = st.to_image(surface).convert("RGB")
    out = io.BytesIO()
    img.save(out, format="JPEG", quality=90, optimize=True)
    return out.getvalue()


BANNERS = [
    ("banner_new_song.png", lambda: st.encode(new_song())),
    ("banner_light_piano.jpg", lambda: jpeg(light_piano())),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=OUT, help="output folder (default: service/demo/)")
    args = parser.parse_args()
    st.check_fonts()
    os.makedirs(args.out, exist_ok=True)
    for name, produce in BANNERS:
        data = produce()
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        print(f"{len(data):8d}  {hashlib.sha256(data).hexdigest()[:12]}  {name}")


if __name__ == "__main__":
    main()
