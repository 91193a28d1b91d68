"""The help popup: its board, the two pages, the close button, the arrows and
the page dots.

The board (768 x 1024, a panel inside a transparent margin) is scaled to the
visible width or height; on it, the pages are centred 30 above the middle, the
arrows sit 48 in from the sides, the dots 160 above the bottom edge and the
close button hangs in the top-right corner. Page 1 is complete on its own
(in review mode it is the only page): how to play. Page 2: the two modes and
the piano.
"""

import math

import characters
import dialogs
import icons
import style as st

FOLDER = "res/MainScene/help"

BOARD_W, BOARD_H = 768, 1024
MARGIN = 20
PAGE_W, PAGE_H = 560, 700
ARROW_W, ARROW_H = 64, 100
CLOSE = 64
DOT = 22

TEXT = st.rgb("#5a3418")
HEAD = st.rgb("#d8620b")


def board():
    s, ctx = st.new(BOARD_W, BOARD_H)
    m = MARGIN

    def outline():
        st.rounded_rect(ctx, m, m, BOARD_W - 2 * m, BOARD_H - 2 * m, 44)

    st.soft_shadow(ctx, outline, dy=6, alpha=0.35)
    outline()
    st.fill_stroke(ctx, st.vgrad(0, BOARD_H, (0, st.rgb("#fff9ec")), (1, st.rgb("#ffe7bf"))), st.ORANGE_DARK, 8)
    st.rounded_rect(ctx, m + 14, m + 14, BOARD_W - 2 * m - 28, BOARD_H - 2 * m - 28, 32)
    ctx.set_dash([10, 8])
    st.color(ctx, st.rgb("#f3c27e"))
    ctx.set_line_width(2.5)
    ctx.stroke()
    ctx.set_dash([])
    # header ribbon
    st.rounded_rect(ctx, 234, 40, 300, 70, 35)
    st.fill_stroke(ctx, st.vgrad(40, 110, (0, st.lighter(st.ORANGE, 0.25)), (1, st.ORANGE)), st.INK, 3)
    st.text(ctx, "游戏帮助", BOARD_W / 2, 76, 38, st.WHITE, outline=st.ORANGE_DARK, outline_width=3, bold=1.2)
    return s


def _card(ctx):
    st.rounded_rect(ctx, 2, 2, PAGE_W - 4, PAGE_H - 4, 28)
    st.fill_stroke(ctx, st.PAPER, st.rgb("#f0c48a"), 3)


def _heading(ctx, y, words, icon):
    icon(ctx, 52, y)
    st.text(ctx, words, 86, y, 32, HEAD, align="left", bold=1.0)


def _numbered(ctx, n, x, y, width, words, size=24):
    ctx.arc(x + 15, y + 14, 15, 0, 2 * math.pi)
    st.color(ctx, st.ORANGE)
    ctx.fill()
    st.text(ctx, str(n), x + 15, y + 14, 20, st.WHITE, font=st.LATIN)
    return st.paragraph(ctx, words, x + 40, y, width - 40, size, TEXT, line_height=1.4)


def _paint(ctx, surface, x, y, scale, alpha=1.0):
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(scale, scale)
    ctx.set_source_surface(surface, 0, 0)
    ctx.paint_with_alpha(alpha)
    ctx.restore()


def _mini_board(ctx, x0, y0):
    """Three rows of the board, the lowest one in front, a hand on its mouse."""
    k = 0.54
    tw, th = characters.TILE_W * k, characters.TILE_H * k
    cat = {c: characters.cat_tile(c, "alert", "decoy")() for c in (-1, 0, 1)}
    mouse = characters.mouse_tile("eager", "target")()
    letters = {ch: characters.letter(ch)() for ch in "egc"}
    rows = [(2, "e"), (0, "g"), (1, "c")]  # top to bottom: target column and its letter
    for r, (t, ch) in enumerate(rows):
        alpha = 0.55 if r < 2 else 1.0
        for c in range(4):
            x, y = x0 + c * (tw + 4), y0 + r * (th + 4)
            if c == t:
                _paint(ctx, mouse, x, y, k, alpha)
                lx, ly = characters.LETTER_AT
                _paint(ctx, letters[ch], x + (lx - 22) * k, y + (ly - 24) * k, k, alpha)
            else:
                look = -1 if c - t == 1 else 1 if t - c == 1 else 0
                _paint(ctx, cat[look], x, y, k, alpha)
    # the lowest row framed, with a hand touching its mouse
    by = y0 + 2 * (th + 4)
    st.rounded_rect(ctx, x0 - 6, by - 6, 4 * tw + 24, th + 12, 14)
    st.color(ctx, st.GOLD_DARK)
    ctx.set_line_width(4)
    ctx.set_dash([12, 6])
    ctx.stroke()
    ctx.set_dash([])
    hx = x0 + 1 * (tw + 4) + tw * 0.62
    icons.hand(ctx, hx, by + th * 0.62, 44)
    return by + th + 8


def _mini_keys(ctx, x0, y0, lit, nxt, kw=40, kh=88):
    for i in range(8):
        face = st.WHITE
        if i == lit:
            face = st.rgb("#ffb020")
        elif i == nxt:
            face = st.rgb("#8fd0ff")
        st.rounded_rect(ctx, x0 + i * kw, y0, kw, kh, (0, 0, 6, 6))
        st.fill_stroke(ctx, face, st.INK, 2)
        st.text(ctx, "cdefgabc"[i], x0 + i * kw + kw / 2, y0 + kh - 16, 18, st.GRAY, font=st.LATIN)
    for i in (0, 1, 3, 4, 5):
        st.rounded_rect(ctx, x0 + (i + 1) * kw - 12, y0, 24, kh * 0.56, (0, 0, 4, 4))
        st.color(ctx, st.rgb("#2b2b33"))
        ctx.fill()
    st.star(ctx, x0 + lit * kw + kw / 2, y0 + kh * 0.72 - 14, 10, 4.5)
    st.fill_stroke(ctx, st.WHITE, st.ORANGE_DARK, 1.5)
    ctx.arc(x0 + nxt * kw + kw / 2, y0 + kh * 0.72 - 14, 7, 0, 2 * math.pi)
    st.fill_stroke(ctx, st.WHITE, st.BLUE_DARK, 1.5)


def page_how_to_play():
    s, ctx = st.new(PAGE_W, PAGE_H)
    _card(ctx)

    def mouse_icon(c, x, y):
        c.save()
        c.translate(x, y + 4)
        c.scale(0.42, 0.42)
        characters.draw_mouse(c, 0, 0, plate=False)
        c.restore()

    _heading(ctx, 52, "怎么玩", lambda c, x, y: mouse_icon(c, x, y))
    y = _mini_board(ctx, (PAGE_W - 4 * characters.TILE_W * 0.54 - 12) / 2, 94)
    y = _numbered(ctx, 1, 28, y + 10, PAGE_W - 56, "点最下面一行里的小老鼠，每点对一只就弹出一个音。", size=25)
    y = _numbered(ctx, 2, 28, y + 6, PAGE_W - 56, "别点小猫！点错了，游戏就结束。", size=25)
    # the lowest row plays now (c), the next row up comes next (g)
    _mini_keys(ctx, 28, y + 12, lit=0, nxt=4)
    _paragraph_beside_keys(ctx, y + 12)
    return s


def _paragraph_beside_keys(ctx, y):
    x = 28 + 8 * 40 + 18
    w = PAGE_W - x - 24
    st.star(ctx, x + 10, y + 14, 11, 5)
    st.fill_stroke(ctx, st.rgb("#ffb020"), st.ORANGE_DARK, 1.5)
    y2 = st.paragraph(ctx, "亮起的琴键是现在要弹的音", x + 28, y, w - 28, 20, TEXT, line_height=1.35)
    ctx.arc(x + 10, y2 + 16, 8, 0, 2 * math.pi)
    st.fill_stroke(ctx, st.rgb("#8fd0ff"), st.BLUE_DARK, 1.5)
    y3 = st.paragraph(ctx, "带蓝点的是下一个音", x + 28, y2 + 2, w - 28, 20, TEXT, line_height=1.35)
    st.paragraph(ctx, "老鼠牌子上写的也是这个音。", x, y3 + 6, w, 20, st.rgb("#8a6a50"), line_height=1.35)


def page_modes():
    s, ctx = st.new(PAGE_W, PAGE_H)
    _card(ctx)
    _heading(ctx, 52, "两种玩法", lambda c, x, y: icons.music_note(c, x, y, 40, st.ORANGE))
    blocks = [
        (st.BLUE, lambda c, x, y: icons.clock(c, x, y, 56, st.BLUE_DARK), "经典模式",
         "把整首歌弹一遍，快慢随你。计时从第一个音开始，用时越短越好，会记下你最快的一次。"),
        (st.rgb("#f2493d"), lambda c, x, y: icons.lightning(c, x, y, 58, st.GOLD, outline=st.INK), "极速模式",
         "开始后小老鼠自己往下跑，越跑越快，歌曲一遍遍重来。每弹对一个音得100分，弹错或漏掉一只就结束。"),
        (st.rgb("#9b6ae0"), lambda c, x, y: icons.piano(c, x, y, 54, st.INK), "连接蓝牙钢琴",
         "点右上角的“连接钢琴”。连上后钢琴上亮灯的琴键就是要弹的音，按它就能玩；按错键也会结束。"),
    ]
    y = 98
    for face, icon, name, words in blocks:
        top = y
        lines = st.wrap(ctx, words, 24, PAGE_W - 150)
        h = 54 + len(lines) * 24 * 1.4 + 10
        st.rounded_rect(ctx, 22, top, PAGE_W - 44, h, 22)
        st.fill_stroke(ctx, st.lighter(face, 0.85), st.lighter(face, 0.3), 2.5)
        ctx.arc(70, top + h / 2, 38, 0, 2 * math.pi)
        st.fill_stroke(ctx, st.WHITE, face, 3)
        icon(ctx, 70, top + h / 2)
        st.text(ctx, name, 124, top + 30, 29, st.darker(face, 0.25), align="left", bold=1.0)
        st.paragraph(ctx, words, 124, top + 56, PAGE_W - 150, 24, TEXT, line_height=1.4)
        y = top + h + 20
    return s


def arrow(direction, state):
    def draw():
        s, ctx = st.new(ARROW_W, ARROW_H)
        if state == "noav":
            st.rounded_rect(ctx, 3, 3, ARROW_W - 6, ARROW_H - 10, 22)
            st.fill_stroke(ctx, st.rgb("#e2dcd2"), st.rgb("#c2b8a8"), 3)
            icons.chevron(ctx, ARROW_W / 2, (ARROW_H - 4) / 2, 50, st.rgb("#b8ad9c"), direction)
            return s
        top = st.button_base(ctx, 0, 0, ARROW_W, ARROW_H, st.ORANGE, state == "pressed", radius=22)
        icons.chevron(ctx, ARROW_W / 2, st.button_label_y(top, ARROW_H), 50, st.WHITE, direction)
        return s
    return draw


def dot(current):
    def draw():
        s, ctx = st.new(DOT, DOT)
        c = DOT / 2
        if current:
            ctx.arc(c, c, 9.5, 0, 2 * math.pi)
            st.fill_stroke(ctx, st.ORANGE, st.WHITE, 2)
        else:
            ctx.arc(c, c, 7, 0, 2 * math.pi)
            st.fill_stroke(ctx, st.rgb("#e2cfb2"), st.rgb("#c9ae88"), 1.5)
        return s
    return draw


def pictures():
    pics = [
        ("pic_gamehelp_background.png", board),
        ("pic_shuoming_1.png", page_how_to_play),
        ("pic_shuoming_2.png", page_modes),
        ("btn_closed_normal.png", dialogs.close_button(False, CLOSE)),
        ("btn_closed_pressed.png", dialogs.close_button(True, CLOSE)),
        ("pic_game_help_normal.png", dot(True)),
        ("pic_game_help_select.png", dot(False)),
    ]
    for name, d in (("left", -1), ("right", 1)):
        for state in ("normal", "pressed", "noav"):
            pics.append((f"btn_gamehelp_{name}_{state}.png", arrow(d, state)))
    return [(f"{FOLDER}/{name}", fn) for name, fn in pics]
