"""Board tiles: the cats and mice, their light marks and the note tips.

Tiles are 169 x 164 pixels; the game scales them by 0.792 into its 134 x 130
cells. A target's tips (letter, octave digit, sharp) are separate pictures that
the game puts on the tile at fixed fractions of its size, so every mouse holds
up a white plate exactly where they land (centre near 54 px from the top).
"""

import math

import cairo

import icons
import style as st

TILE_W, TILE_H = 169, 164
INSET, RADIUS = 4, 18

# Where the game puts the tips, in picture coordinates (y down).
LETTER_AT = (0.5 * TILE_W, TILE_H - 0.67 * TILE_H)
DIGIT_AT = (0.63 * TILE_W, TILE_H - 0.72 * TILE_H)
SHARP_AT = (0.37 * TILE_W, TILE_H - 0.72 * TILE_H)

PLATE = (40, 23, 89, 58)  # x, y, w, h of the plate behind the tips

CARDS = {
    # state: (top colour, bottom colour, border)
    "decoy": (st.rgb("#fff6e3"), st.rgb("#f6deb4"), st.rgb("#d9a867")),
    "calm": (st.rgb("#eef2ea"), st.rgb("#d6e0d0"), st.rgb("#a9b8a0")),
    "lost": (st.rgb("#ffe0db"), st.rgb("#f7b2a8"), st.rgb("#d46a5c")),
    "target": (st.rgb("#7fcaff"), st.rgb("#3d9cf0"), st.rgb("#1f6fc0")),
    "start": (st.rgb("#ffe27a"), st.rgb("#ffb62e"), st.rgb("#d88a0b")),
    "played": (st.rgb("#a8e6a4"), st.rgb("#5cc26b"), st.rgb("#35914a")),
    "caught": (st.rgb("#ff9a8c"), st.rgb("#e5483c"), st.rgb("#a8281f")),
}

FUR = st.rgb("#f9a94b")
FUR_DARK = st.rgb("#d9781e")
FUR_CALM = st.rgb("#e9c9a0")
FUR_CALM_DARK = st.rgb("#c9a277")
MOUSE_FUR = st.rgb("#b3b3c4")
MOUSE_FUR_DARK = st.rgb("#8a8aa0")


def card(ctx, state):
    top, bottom, border = CARDS[state]
    x, y, w, h = INSET, INSET, TILE_W - 2 * INSET, TILE_H - 2 * INSET
    st.rounded_rect(ctx, x, y + 2, w, h, RADIUS)
    st.color(ctx, st.BLACK, 0.18)
    ctx.fill()
    st.rounded_rect(ctx, x, y, w, h, RADIUS)
    st.fill_stroke(ctx, st.vgrad(y, y + h, (0, top), (1, bottom)), border, 3)
    st.rounded_rect(ctx, x + 8, y + 6, w - 16, 22, 11)
    st.color(ctx, st.WHITE, 0.30)
    ctx.fill()


# ---------------------------------------------------------------- cat

def _ear(ctx, cx, cy, side, fur, inner):
    s = side
    ctx.new_path()
    ctx.move_to(cx + s * 52, cy - 8)
    ctx.curve_to(cx + s * 52, cy - 36, cx + s * 50, cy - 54, cx + s * 44, cy - 62)
    ctx.curve_to(cx + s * 34, cy - 56, cx + s * 22, cy - 46, cx + s * 12, cy - 38)
    ctx.close_path()
    st.fill_stroke(ctx, fur, st.INK, 3)
    ctx.new_path()
    ctx.move_to(cx + s * 44, cy - 18)
    ctx.curve_to(cx + s * 44, cy - 34, cx + s * 43, cy - 46, cx + s * 41, cy - 52)
    ctx.curve_to(cx + s * 34, cy - 47, cx + s * 27, cy - 41, cx + s * 21, cy - 36)
    ctx.close_path()
    st.color(ctx, inner)
    ctx.fill()


def _head_path(ctx, cx, cy, spiky):
    if not spiky:
        st.ellipse(ctx, cx, cy, 56, 44)
        return
    # bristling fur: the outline broken into tufts
    ctx.new_path()
    n = 26
    for i in range(n + 1):
        a = 2 * math.pi * i / n
        r = 1.0 + (0.12 if i % 2 else 0.0)
        x, y = cx + 56 * r * math.cos(a), cy + 44 * r * math.sin(a)
        (ctx.move_to if i == 0 else ctx.line_to)(x, y)
    ctx.close_path()


def draw_cat(ctx, cx, cy, look=0, mood="alert"):
    """A cat's head and front paws, centred on (cx, cy).

    look: -1 looks to the picture's left, +1 to its right, 0 at the player.
    mood: alert (decoy), calm (its row was played), startled (its row lost).
    """
    fur, dark = (FUR_CALM, FUR_CALM_DARK) if mood == "calm" else (FUR, FUR_DARK)
    shift = 9 * look
    ctx.save()
    # the whole head turns a little towards where the cat looks
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(-5 * look if mood != "startled" else 0))
    ctx.translate(-cx, -cy)
    for side in (-1, 1):
        _ear(ctx, cx, cy, side, fur, st.PINK if mood != "calm" else st.rgb("#efc7c0"))
    _head_path(ctx, cx, cy, mood == "startled")
    st.fill_stroke(ctx, st.radial(cx - 14, cy - 18, 6, 70, (0, st.lighter(fur, 0.25)), (1, fur)), st.INK, 3)
    # forehead stripes
    for dx in (-10, 0, 10):
        ctx.move_to(cx + dx + shift * 0.6, cy - 42)
        ctx.line_to(cx + dx * 0.7 + shift * 0.6, cy - 30)
    st.color(ctx, dark)
    ctx.set_line_width(4)
    ctx.stroke()
    # cheek stripes
    for side in (-1, 1):
        for dy in (-2, 8):
            ctx.move_to(cx + side * 55, cy + dy)
            ctx.line_to(cx + side * 44, cy + dy + 1)
    ctx.stroke()
    # muzzle
    st.ellipse(ctx, cx + shift, cy + 17, 22, 14)
    st.color(ctx, st.lighter(fur, 0.55))
    ctx.fill()
    ex = 21
    if mood == "calm":
        for side in (-1, 1):
            ctx.new_path()
            ctx.arc_negative(cx + side * ex + shift, cy - 6, 9, math.pi - 0.2, 0.2)
            st.color(ctx, st.INK)
            ctx.set_line_width(3.5)
            ctx.stroke()
            st.ellipse(ctx, cx + side * 34 + shift, cy + 10, 8, 5)
            st.color(ctx, st.PINK, 0.8)
            ctx.fill()
    elif mood == "startled":
        for side in (-1, 1):
            ctx.arc(cx + side * ex, cy - 6, 15, 0, 2 * math.pi)
            st.fill_stroke(ctx, st.WHITE, st.INK, 3)
            ctx.arc(cx + side * ex, cy - 6, 4.5, 0, 2 * math.pi)
            st.color(ctx, st.INK)
            ctx.fill()
        # worried brows
        for side in (-1, 1):
            ctx.move_to(cx + side * (ex - 12), cy - 28)
            ctx.line_to(cx + side * (ex + 10), cy - 23)
        ctx.set_line_width(3.5)
        ctx.stroke()
    else:
        for side in (-1, 1):
            x = cx + side * ex + shift
            st.ellipse(ctx, x, cy - 6, 12.5, 14)
            st.fill_stroke(ctx, st.WHITE, st.INK, 3)
            px = x + look * 5.5
            st.ellipse(ctx, px, cy - 5, 6.5, 9.5)
            st.color(ctx, st.rgb("#2d6b2a"))
            ctx.fill()
            st.ellipse(ctx, px, cy - 5, 3.5, 7)
            st.color(ctx, st.INK)
            ctx.fill()
            ctx.arc(px + 2, cy - 10, 2.4, 0, 2 * math.pi)
            st.color(ctx, st.WHITE)
            ctx.fill()
    # nose and mouth
    nx = cx + shift * (0 if mood == "startled" else 1)
    ctx.move_to(nx - 6, cy + 9)
    ctx.line_to(nx + 6, cy + 9)
    ctx.line_to(nx, cy + 15)
    ctx.close_path()
    st.fill_stroke(ctx, st.rgb("#f07c8c"), st.INK, 2)
    if mood == "startled":
        st.ellipse(ctx, nx, cy + 25, 6, 7)
        st.fill_stroke(ctx, st.rgb("#9b2d3a"), st.INK, 2.5)
    else:
        ctx.new_path()
        ctx.move_to(nx, cy + 15)
        ctx.curve_to(nx, cy + 22, nx - 9, cy + 23, nx - 10, cy + 18)
        ctx.move_to(nx, cy + 15)
        ctx.curve_to(nx, cy + 22, nx + 9, cy + 23, nx + 10, cy + 18)
        st.color(ctx, st.INK)
        ctx.set_line_width(2.5)
        ctx.stroke()
    # whiskers
    spread = 6 if mood == "startled" else 0
    for side in (-1, 1):
        for i, dy in enumerate((-4, 2, 8)):
            ctx.move_to(nx + side * 20, cy + 14 + dy * 0.4)
            ctx.line_to(nx + side * 48, cy + 8 + dy * 1.6 - spread * (1 - i))
    st.color(ctx, st.INK, 0.75)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.restore()
    # paws resting on the tile's lower edge
    for side in (-1, 1):
        px = cx + side * 25
        st.ellipse(ctx, px, cy + 52, 15, 10)
        st.fill_stroke(ctx, st.lighter(fur, 0.3), st.INK, 3)
        for d in (-5, 5):
            ctx.move_to(px + d, cy + 47)
            ctx.line_to(px + d, cy + 53)
        st.color(ctx, st.INK)
        ctx.set_line_width(2)
        ctx.stroke()
    if mood == "startled":
        # a sweat drop beside the head
        x, y = cx + 58, cy - 44
        ctx.new_path()
        ctx.move_to(x, y - 11)
        ctx.curve_to(x + 8, y, x + 8, y + 8, x, y + 8)
        ctx.curve_to(x - 8, y + 8, x - 8, y, x, y - 11)
        ctx.close_path()
        st.fill_stroke(ctx, st.rgb("#9fdcff"), st.INK, 2)


# ---------------------------------------------------------------- mouse

def _plate(ctx):
    x, y, w, h = PLATE
    st.rounded_rect(ctx, x, y + 2, w, h, 13)
    st.color(ctx, st.BLACK, 0.2)
    ctx.fill()
    st.rounded_rect(ctx, x, y, w, h, 13)
    st.fill_stroke(ctx, st.PAPER, st.rgb("#8fa3b8"), 2.5)


def draw_mouse(ctx, cx, cy, mood="eager", scale=1.0, plate=True):
    """A mouse's head holding up the note plate; (cx, cy) is the head centre.

    mood: eager (target), happy (played), caught (its row lost).
    """
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(scale, scale)
    # tail curling out at the lower right
    ctx.new_path()
    ctx.move_to(30, 22)
    ctx.curve_to(52, 34, 66, 18, 58, 6)
    ctx.curve_to(54, 0, 46, 4, 50, 10)
    st.color(ctx, st.INK)
    ctx.set_line_width(6)
    ctx.stroke_preserve()
    st.color(ctx, st.PINK)
    ctx.set_line_width(3)
    ctx.stroke()
    for side in (-1, 1):
        ctx.arc(side * 42, -22, 23, 0, 2 * math.pi)
        st.fill_stroke(ctx, MOUSE_FUR, st.INK, 3)
        ctx.arc(side * 42, -21, 14, 0, 2 * math.pi)
        st.color(ctx, st.PINK)
        ctx.fill()
    st.ellipse(ctx, 0, 0, 41, 33)
    st.fill_stroke(ctx, st.radial(-12, -14, 4, 50, (0, st.lighter(MOUSE_FUR, 0.35)), (1, MOUSE_FUR)), st.INK, 3)
    # face
    if mood == "happy":
        for side in (-1, 1):
            ctx.new_path()
            ctx.arc(side * 15, -2, 7, math.pi + 0.3, -0.3)
            st.color(ctx, st.INK)
            ctx.set_line_width(3.5)
            ctx.stroke()
    elif mood == "caught":
        for side in (-1, 1):
            x = side * 15
            ctx.move_to(x - side * 6, -9)
            ctx.line_to(x + side * 5, -3)
            ctx.line_to(x - side * 6, 3)
            st.color(ctx, st.INK)
            ctx.set_line_width(3.5)
            ctx.stroke()
            # tear
            tx = side * 24
            ctx.new_path()
            ctx.move_to(tx, 2)
            ctx.curve_to(tx + 5, 9, tx + 5, 14, tx, 14)
            ctx.curve_to(tx - 5, 14, tx - 5, 9, tx, 2)
            st.fill_stroke(ctx, st.rgb("#9fdcff"), st.INK, 1.5)
    else:
        for side in (-1, 1):
            st.ellipse(ctx, side * 15, -4, 6, 7.5)
            st.color(ctx, st.INK)
            ctx.fill()
            ctx.arc(side * 15 + 2, -7, 2.2, 0, 2 * math.pi)
            st.color(ctx, st.WHITE)
            ctx.fill()
    for side in (-1, 1):
        st.ellipse(ctx, side * 26, 8, 7, 4.5)
        st.color(ctx, st.PINK, 0.9)
        ctx.fill()
    st.ellipse(ctx, 0, 9, 6.5, 5)
    st.fill_stroke(ctx, st.rgb("#f07c8c"), st.INK, 2)
    if mood == "caught":
        ctx.new_path()
        ctx.move_to(-8, 22)
        ctx.curve_to(-4, 17, 4, 17, 8, 22)
        st.color(ctx, st.INK)
        ctx.set_line_width(2.5)
        ctx.stroke()
    else:
        ctx.new_path()
        ctx.move_to(-9, 15)
        ctx.curve_to(-5, 21 if mood == "happy" else 19, 5, 21 if mood == "happy" else 19, 9, 15)
        st.color(ctx, st.INK)
        ctx.set_line_width(2.5)
        ctx.stroke()
        st.rounded_rect(ctx, -4, 17, 8, 6, 1.5)
        st.fill_stroke(ctx, st.WHITE, st.INK, 1.5)
    for side in (-1, 1):
        for dy in (-3, 3):
            ctx.move_to(side * 10, 11 + dy * 0.5)
            ctx.line_to(side * 38, 6 + dy * 2.2)
    st.color(ctx, st.INK, 0.7)
    ctx.set_line_width(1.8)
    ctx.stroke()
    ctx.restore()
    if plate:
        _plate(ctx)
        # paws gripping the plate's lower corners
        x, y, w, h = PLATE
        for px in (x + 14, x + w - 14):
            st.ellipse(ctx, px, y + h + 1, 10, 7.5)
            st.fill_stroke(ctx, st.lighter(MOUSE_FUR, 0.3), st.INK, 2.5)


# ---------------------------------------------------------------- pictures

def cat_tile(look, mood, state):
    def draw():
        s, ctx = st.new(TILE_W, TILE_H)
        card(ctx, state)
        draw_cat(ctx, TILE_W / 2, 90, look=look, mood=mood)
        return s
    return draw


def mouse_tile(mood, state):
    def draw():
        s, ctx = st.new(TILE_W, TILE_H)
        card(ctx, state)
        draw_mouse(ctx, TILE_W / 2, 118, mood=mood)
        return s
    return draw


def start_tile():
    s, ctx = st.new(TILE_W, TILE_H)
    card(ctx, "start")
    draw_mouse(ctx, TILE_W / 2, 108, mood="eager", scale=0.78)
    # the ribbon that says "start"
    y0, y1 = 118, 154
    ctx.new_path()
    ctx.move_to(10, y0 + 4)
    ctx.line_to(TILE_W - 10, y0 + 4)
    ctx.line_to(TILE_W - 18, (y0 + y1) / 2 + 2)
    ctx.line_to(TILE_W - 10, y1)
    ctx.line_to(10, y1)
    ctx.line_to(18, (y0 + y1) / 2 + 2)
    ctx.close_path()
    st.fill_stroke(ctx, st.vgrad(y0, y1, (0, st.rgb("#6fd36f")), (1, st.GREEN_DARK)), st.INK, 3)
    st.text(ctx, "开始", TILE_W / 2, (y0 + y1) / 2 + 3, 27, st.WHITE, outline=st.GREEN_DARK,
            outline_width=2.5, bold=1.6)
    return s


def light_mark(ring, glow, badge):
    """A touch mark: a glowing ring round the tile (its middle stays clear, so the
    tile and its tips show through) and a small badge in the top-right corner."""
    def draw():
        s, ctx = st.new(TILE_W, TILE_H)
        x, y, w, h = INSET + 1, INSET + 1, TILE_W - 2 * INSET - 2, TILE_H - 2 * INSET - 2
        for width, alpha in ((16, 0.18), (11, 0.35), (6, 1.0)):
            st.rounded_rect(ctx, x + 3, y + 3, w - 6, h - 6, RADIUS - 2)
            st.color(ctx, glow if width > 6 else ring, alpha)
            ctx.set_line_width(width)
            ctx.stroke()
        badge(ctx)
        return s
    return draw


def _sparkles(ctx):
    for (x, y, r) in ((16, 18, 11), (TILE_W - 16, 18, 13), (TILE_W - 18, TILE_H - 18, 9), (18, TILE_H - 20, 8)):
        st.star(ctx, x, y, r, r * 0.38, points=4, rot=0)
        st.fill_stroke(ctx, st.rgb("#fff6b0"), st.GOLD_DARK, 1.5)


def _wrong_badge(ctx):
    x, y = TILE_W - 22, 22
    ctx.arc(x, y, 15, 0, 2 * math.pi)
    st.fill_stroke(ctx, st.WHITE, st.RED_DARK, 3)
    icons.cross(ctx, x, y, 22, st.RED, width=4.5)


def letter(ch):
    def draw():
        s, ctx = st.new(44, 48)
        st.text(ctx, ch, 22, 24, 46, st.rgb("#23408e"), font=st.LATIN, valign="middle")
        return s
    return draw


def octave_digit(d):
    def draw():
        s, ctx = st.new(18, 24)
        st.text(ctx, str(d), 9, 12, 22, st.rgb("#e0452b"), font=st.LATIN)
        return s
    return draw


def sharp():
    s, ctx = st.new(22, 28)
    c = st.rgb("#e0452b")
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    for x in (8, 14):
        ctx.move_to(x, 3)
        ctx.line_to(x, 25)
    st.color(ctx, c)
    ctx.set_line_width(2.6)
    ctx.stroke()
    for y in (11, 18):
        ctx.move_to(3, y + 2)
        ctx.line_to(19, y - 2)
    ctx.set_line_width(4)
    ctx.stroke()
    return s


FOLDER = "res/GameScene/character"


def pictures():
    pics = [
        ("pic_cat_0.png", cat_tile(0, "alert", "decoy")),
        ("pic_cat_1.png", cat_tile(-1, "alert", "decoy")),   # right of the mouse: looks left
        ("pic_cat_2.png", cat_tile(1, "alert", "decoy")),    # left of the mouse: looks right
        ("pic_cat_3.png", cat_tile(0, "calm", "calm")),
        ("pic_cat_4.png", cat_tile(0, "startled", "lost")),
        ("pic_cat_start.png", start_tile),
        ("pic_mouse_0.png", mouse_tile("eager", "target")),
        ("pic_mouse_1.png", mouse_tile("happy", "played")),
        ("pic_mouse_2.png", mouse_tile("caught", "caught")),
        ("pic_mouse_light.png", light_mark(st.GOLD, st.rgb("#fff2a0"), _sparkles)),
        ("pic_cat_light.png", light_mark(st.RED, st.rgb("#ff9a8c"), _wrong_badge)),
        ("pic_shenghao.png", sharp),
    ]
    pics += [(f"pic_zimu_{c}.png", letter(c)) for c in "cdefgab"]
    pics += [(f"pic_shuzi{d}.png", octave_digit(d)) for d in (1, 2, 3)]
    return [(f"{FOLDER}/{name}", fn) for name, fn in pics]
