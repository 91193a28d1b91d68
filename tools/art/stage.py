"""The game scene's furniture: background, the framed box, its side pieces,
the foreground bushes, the 24-key strip, the status digits and the piano-link
toggle.

The box is 644 wide (the game scales it by 644 / width) and 760 high. In its
own coordinates (y up from its bottom edge, as the game lays it out) the board
window is x 54..590, y 72..722 and the key strip hangs from y 44 down to its
bottom edge, so the box is opaque everywhere: the game also uses it, scaled to
536 x 650, as the board window's stencil, and a transparent pixel there would
hide a piece of the board.
"""

import math

import icons
import style as st

FOLDER = "res/GameScene/ui"

BOX_W, BOX_H = 644, 760
WINDOW = (54, BOX_H - 722, 536, 650)       # x, y (from the top), w, h
FELT_TOP, FELT_BOTTOM = BOX_H - 72, BOX_H - 44
KEY_W, KEY_H = 46, 44
BLACK_W, BLACK_H = 28, 26
SIDE_W, SIDE_H = 300, 127                  # bg_2: reaches the felt band's top
TREE_W, TREE_H = 768, 280
BG_W, BG_H = 768, 1365
CELL_W, CELL_H = 42, 58                    # digit atlas cell
TOGGLE_W, TOGGLE_H = 168, 64


# ---------------------------------------------------------------- wood

def wood(ctx, x, y, w, h, seed=0):
    """A wooden surface with soft grain lines (deterministic)."""
    ctx.rectangle(x, y, w, h)
    ctx.set_source(st.vgrad(y, y + h, (0, st.lighter(st.WOOD, 0.08)), (1, st.darker(st.WOOD, 0.06))))
    ctx.fill()
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    step = 11
    for i, yy in enumerate(range(int(y) - step, int(y + h) + step, step)):
        phase = (i * 37 + seed * 13) % 100 / 100.0
        ctx.new_path()
        ctx.move_to(x, yy)
        n = max(2, int(w / 60))
        for k in range(1, n + 1):
            xx = x + w * k / n
            ctx.line_to(xx, yy + 2.2 * math.sin(k * 1.7 + phase * 6.28))
        st.color(ctx, st.WOOD_DARK, 0.18 if i % 3 else 0.3)
        ctx.set_line_width(1.6)
        ctx.stroke()
    ctx.restore()


def felt(ctx, x, y, w, h):
    ctx.rectangle(x, y, w, h)
    ctx.set_source(st.vgrad(y, y + h, (0, st.lighter(st.FELT, 0.1)), (1, st.darker(st.FELT, 0.15))))
    ctx.fill()
    ctx.rectangle(x, y + 3, w, 2)
    st.color(ctx, st.GOLD, 0.9)
    ctx.fill()


# ---------------------------------------------------------------- box

def box():
    s, ctx = st.new(BOX_W, BOX_H)
    st.rounded_rect(ctx, 0, 0, BOX_W, BOX_H, (22, 22, 0, 0))
    ctx.save()
    ctx.clip()
    wood(ctx, 0, 0, BOX_W, BOX_H)
    # rim highlight along the top
    st.rounded_rect(ctx, 5, 5, BOX_W - 10, 24, 14)
    st.color(ctx, st.WHITE, 0.18)
    ctx.fill()
    felt(ctx, 0, FELT_TOP, BOX_W, FELT_BOTTOM - FELT_TOP)
    # key bed under the strip (the keys cover it)
    ctx.rectangle(0, FELT_BOTTOM, BOX_W, BOX_H - FELT_BOTTOM)
    st.color(ctx, st.rgb("#3a2416"))
    ctx.fill()
    ctx.restore()
    st.rounded_rect(ctx, 1.5, 1.5, BOX_W - 3, BOX_H - 3, (21, 21, 0, 0))
    st.color(ctx, st.WOOD_DARK)
    ctx.set_line_width(3)
    ctx.stroke()
    # the board window: a sunken cream floor with faint lanes
    x, y, w, h = WINDOW
    st.rounded_rect(ctx, x - 8, y - 8, w + 16, h + 16, 12)
    st.fill_stroke(ctx, st.WOOD_DARK, st.darker(st.WOOD_DARK, 0.25), 2)
    ctx.rectangle(x, y, w, h)
    st.color(ctx, st.rgb("#fbecd2"))
    ctx.fill()
    for c in range(4):
        if c % 2:
            ctx.rectangle(x + c * 134, y, 134, h)
            st.color(ctx, st.rgb("#f3dfbf"), 0.8)
            ctx.fill()
    for r in range(1, 5):
        ctx.rectangle(x, y + r * 130 - 1, w, 2)
        st.color(ctx, st.rgb("#e8cfa6"))
        ctx.fill()
    # inner shadow along the window's top and left edges
    ctx.rectangle(x, y, w, 10)
    ctx.set_source(st.vgrad(y, y + 10, (0, st.BLACK, 0.22), (1, st.BLACK, 0.0)))
    ctx.fill()
    # little brass studs in the frame's corners
    for sx, sy in ((26, 20), (BOX_W - 26, 20), (26, FELT_TOP - 18), (BOX_W - 26, FELT_TOP - 18)):
        ctx.arc(sx, sy, 6, 0, 2 * math.pi)
        st.fill_stroke(ctx, st.radial(sx - 2, sy - 2, 1, 7, (0, st.rgb("#fff1b8")), (1, st.GOLD_DARK)),
                       st.darker(st.WOOD_DARK, 0.3), 1.5)
    return s


def side_piece():
    """bg_2: continues the box's felt band and wood outward beside it."""
    s, ctx = st.new(SIDE_W, SIDE_H)
    band = FELT_BOTTOM - FELT_TOP
    felt(ctx, 0, 0, SIDE_W, band)
    wood(ctx, 0, band, SIDE_W, SIDE_H - band, seed=3)
    ctx.rectangle(0, band, SIDE_W, 4)
    st.color(ctx, st.BLACK, 0.2)
    ctx.fill()
    return s


# ---------------------------------------------------------------- outdoors

def cloud(ctx, cx, cy, k, alpha=0.95):
    for dx, dy, r in ((-40, 6, 26), (-12, -10, 34), (22, -4, 30), (48, 8, 22), (6, 12, 28)):
        ctx.new_sub_path()
        ctx.arc(cx + dx * k, cy + dy * k, r * k, 0, 2 * math.pi)
    st.color(ctx, st.WHITE, alpha)
    ctx.fill()


def hills(ctx, w, y, amp, colour, phase):
    ctx.new_path()
    ctx.move_to(0, y)
    for x in range(0, w + 16, 16):
        ctx.line_to(x, y - amp * (0.5 + 0.5 * math.sin(x / w * 2 * math.pi * 1.5 + phase)))
    ctx.line_to(w, y + 2000)
    ctx.line_to(0, y + 2000)
    ctx.close_path()
    st.color(ctx, colour)
    ctx.fill()


def play_background():
    s, ctx = st.new(BG_W, BG_H)
    ctx.rectangle(0, 0, BG_W, BG_H)
    ctx.set_source(st.vgrad(0, 900, (0, st.SKY_TOP), (1, st.SKY_LOW)))
    ctx.fill()
    # a soft sun
    ctx.arc(640, 90, 120, 0, 2 * math.pi)
    ctx.set_source(st.radial(640, 90, 30, 120, (0, st.rgb("#fff6c8"), 0.95), (0.45, st.rgb("#ffe98a"), 0.6),
                             (1, st.rgb("#ffe98a"), 0.0)))
    ctx.fill()
    for cx, cy, k in ((150, 150, 1.0), (470, 60, 0.7), (610, 330, 0.85), (90, 520, 0.75), (520, 700, 0.9)):
        cloud(ctx, cx, cy, k)
    # floating notes
    for x, y, sz, a in ((300, 210, 34, 0.45), (700, 500, 30, 0.4), (60, 820, 36, 0.4), (420, 960, 30, 0.35)):
        icons.music_note(ctx, x, y, sz, st.WHITE)
    hills(ctx, BG_W, 1020, 60, st.rgb("#a6dc86"), 0.4)
    hills(ctx, BG_W, 1110, 50, st.GRASS, 2.2)
    hills(ctx, BG_W, 1210, 40, st.GRASS_DARK, 4.0)
    return s


def _bush(ctx, x1, bottom, top):
    """A flowering bush on its own grass mound, hugging the left edge up to x1
    (the game draws this over the box frame, so it must not reach the board)."""
    # mound
    ctx.new_path()
    ctx.move_to(-10, bottom)
    ctx.curve_to(-10, bottom - 34, x1 * 0.6, bottom - 40, x1 + 6, bottom)
    ctx.close_path()
    st.fill_stroke(ctx, st.vgrad(bottom - 40, bottom, (0, st.GRASS), (1, st.GRASS_DARK)), st.GRASS_DARK, 2)
    ctx.new_path()
    ctx.move_to(x1 * 0.35, bottom - 20)
    ctx.curve_to(x1 * 0.2, bottom - 100, x1 * 0.55, bottom - 170, x1 * 0.3, top + 30)
    st.color(ctx, st.rgb("#7a4a22"))
    ctx.set_line_width(6)
    ctx.stroke()
    leaves = []
    n = 9
    for i in range(n):
        t = i / (n - 1)
        y = bottom - 40 - t * (bottom - top - 60)
        r = 22 - 8 * t
        x = min(x1 - r, r * 0.6 + (x1 - 1.6 * r) * (0.5 + 0.5 * math.sin(i * 2.1)))
        leaves.append((x, y, r))
    for x, y, r in leaves:
        ctx.arc(x, y + 3, r, 0, 2 * math.pi)
        st.color(ctx, st.GRASS_DARK)
        ctx.fill()
    for x, y, r in leaves:
        ctx.arc(x, y, r - 2, 0, 2 * math.pi)
        ctx.set_source(st.radial(x - r * 0.4, y - r * 0.4, 2, r, (0, st.lighter(st.GRASS, 0.3)), (1, st.GRASS)))
        ctx.fill()
    for i, (x, y, r) in enumerate(leaves[::2]):
        fx, fy = x + (r * 0.3 if i % 2 else -r * 0.2), y - r * 0.2
        for k in range(5):
            a = k * 2 * math.pi / 5
            ctx.arc(fx + 4.4 * math.cos(a), fy + 4.4 * math.sin(a), 3.8, 0, 2 * math.pi)
            st.color(ctx, st.rgb("#ff9fc0") if i % 2 else st.WHITE)
            ctx.fill()
        ctx.arc(fx, fy, 2.8, 0, 2 * math.pi)
        st.color(ctx, st.GOLD)
        ctx.fill()


BUSH_REACH = 50  # how far the bushes reach in from each edge


def tree():
    """pic_play_tree: bushes at both edges only; the middle stays clear because
    the game draws this over the board (it spans the visible width)."""
    s, ctx = st.new(TREE_W, TREE_H)
    _bush(ctx, BUSH_REACH, TREE_H, 0)
    ctx.save()
    ctx.translate(TREE_W, 0)
    ctx.scale(-1, 1)
    _bush(ctx, BUSH_REACH, TREE_H, 40)
    ctx.restore()
    return s


# ---------------------------------------------------------------- keys

def _key_shape(ctx, w, h, r):
    st.rounded_rect(ctx, 0.5, -r, w - 1, h - 0.5 + r, (0, 0, r, r))


def white_key(state):
    def draw():
        s, ctx = st.new(KEY_W, KEY_H)
        faces = {
            "plain": ((1, 1, 1), st.rgb("#e6e6ec")),
            "lit": (st.rgb("#ffd23a"), st.rgb("#ff7a00")),
            "next": (st.rgb("#c8ecff"), st.rgb("#4fb0f2")),
        }
        top, bottom = faces[state]
        _key_shape(ctx, KEY_W, KEY_H, 5)
        ctx.set_source(st.vgrad(0, KEY_H, (0, top), (1, bottom)))
        ctx.fill_preserve()
        st.color(ctx, st.rgb("#7b7b88") if state == "plain" else st.darker(bottom, 0.35))
        ctx.set_line_width(1.2)
        ctx.stroke()
        # shadow of the felt over the keys' top
        ctx.rectangle(0, 0, KEY_W, 6)
        ctx.set_source(st.vgrad(0, 6, (0, st.BLACK, 0.35), (1, st.BLACK, 0.0)))
        ctx.fill()
        if state == "lit":
            _key_shape(ctx, KEY_W, KEY_H, 5)
            ctx.set_source(st.radial(KEY_W / 2, KEY_H * 0.45, 2, KEY_W * 0.6, (0, st.WHITE, 0.45), (1, st.WHITE, 0.0)))
            ctx.fill()
            _lit_star(ctx, KEY_W / 2, 14, 8)
        if state == "next":
            _next_dot(ctx, KEY_W / 2, 13, 5.5)
        return s
    return draw


def _lit_star(ctx, x, y, r):
    """The lit key's sign: a white star (a shape as well as a colour, so that
    lit and next keys differ for every eye)."""
    st.star(ctx, x, y, r, r * 0.45)
    st.fill_stroke(ctx, st.WHITE, st.ORANGE_DARK, 1.4)


def _next_dot(ctx, x, y, r):
    """The next-note marker's sign, in the upper half of the key so that the
    half picture shown over a lit key still carries it."""
    ctx.arc(x, y, r, 0, 2 * math.pi)
    st.fill_stroke(ctx, st.WHITE, st.BLUE_DARK, 1.6)


def black_key(state):
    def draw():
        s, ctx = st.new(BLACK_W, BLACK_H)
        faces = {
            "plain": (st.rgb("#55555f"), st.rgb("#121216")),
            "lit": (st.rgb("#ffd24a"), st.rgb("#e8700a")),
            "next": (st.rgb("#7cc8ff"), st.rgb("#1f6fc0")),
        }
        top, bottom = faces[state]
        _key_shape(ctx, BLACK_W, BLACK_H, 3)
        ctx.set_source(st.vgrad(0, BLACK_H, (0, top), (1, bottom)))
        ctx.fill_preserve()
        st.color(ctx, st.BLACK)
        ctx.set_line_width(1.2)
        ctx.stroke()
        st.rounded_rect(ctx, 4, 2, BLACK_W - 8, BLACK_H - 8, 2)
        st.color(ctx, st.WHITE, 0.16 if state == "plain" else 0.3)
        ctx.fill()
        if state == "lit":
            _lit_star(ctx, BLACK_W / 2, 9, 6)
        if state == "next":
            _next_dot(ctx, BLACK_W / 2, 7, 3.8)
        return s
    return draw


# ---------------------------------------------------------------- digits

ATLAS_CHARS = "./0123456789"


def digit_atlas():
    """pic_number_0: 12 cells of 42 x 58 for '.', '/', '0'..'9'. The '/' cell
    holds a colon, because the game writes times as minutes/seconds."""
    s, ctx = st.new(CELL_W * len(ATLAS_CHARS), CELL_H)
    fill = st.vgrad(10, CELL_H - 10, (0, st.rgb("#fff6c0")), (0.5, st.GOLD), (1, st.rgb("#ff9d1e")))
    for i, ch in enumerate(ATLAS_CHARS):
        cx = i * CELL_W + CELL_W / 2
        ctx.save()
        ctx.rectangle(i * CELL_W, 0, CELL_W, CELL_H)
        ctx.clip()
        if ch in "./":
            dots = [(cx, 45)] if ch == "." else [(cx, 21), (cx, 41)]
            for x, y in dots:
                ctx.arc(x, y, 5.5, 0, 2 * math.pi)
                st.fill_stroke(ctx, st.GOLD, st.INK, 4)
        else:
            st.text(ctx, ch, cx, CELL_H / 2 + 1, 48, fill, font=st.LATIN, outline=st.INK, outline_width=3.5,
                    shadow=(0, 2, 0.25))
        ctx.restore()
    return s


# ---------------------------------------------------------------- toggle

def connect_toggle(connected, pressed):
    def draw():
        s, ctx = st.new(TOGGLE_W, TOGGLE_H)
        face = st.GREEN if connected else st.rgb("#8fa9c8")
        top = st.button_base(ctx, 0, 0, TOGGLE_W, TOGGLE_H, face, pressed, radius=22)
        cy = st.button_label_y(top, TOGGLE_H)
        ctx.arc(30, cy, 19, 0, 2 * math.pi)
        st.fill_stroke(ctx, st.WHITE, st.darker(face, 0.35), 2)
        icons.bluetooth(ctx, 30, cy, 24, st.BLUE if connected else st.GRAY)
        label = "已连接" if connected else "连接钢琴"
        st.text(ctx, label, 103, cy, 23 if connected else 22, st.WHITE, outline=st.darker(face, 0.45),
                outline_width=2, bold=1.0)
        return s
    return draw


def pictures():
    pics = [
        ("pic_play_bg.png", play_background),
        ("pic_play_box_background.png", box),
        ("bg_2.png", side_piece),
        ("pic_play_tree.png", tree),
        ("pic_qinjianbai.png", white_key("plain")),
        ("pic_qinjianbai_tishi_1.png", white_key("lit")),
        ("pic_qinjianbai_tishi_2.png", white_key("next")),
        ("pic_qinjianhei.png", black_key("plain")),
        ("pic_qinjianhei_tishi_1.png", black_key("lit")),
        ("pic_qinjianhei_tishi_2.png", black_key("next")),
        ("pic_number_0.png", digit_atlas),
        ("btn_play_discon.png", connect_toggle(False, False)),
        ("btn_play_discon_pressed.png", connect_toggle(False, True)),
        ("btn_play_con.png", connect_toggle(True, False)),
        ("btn_play_con_pressed.png", connect_toggle(True, True)),
    ]
    return [(f"{FOLDER}/{name}", fn) for name, fn in pics]
