"""The home scene's pictures: background, title, bottom bar, song cells, the
help / device / notice buttons, the mode popup with its two buttons, and the
loading splash.

The title (768 x 200) and the bar (768 x 140) are scaled to the visible width.
The song list slides under both: its top edge is 66 scaled points above the
title's bottom edge and its bottom edge 32 points below the bar's top, so the
title ends in a scalloped fringe and the bar starts with a row of little keys.
"""

import math

import characters
import icons
import style as st

FOLDER = "res/MainScene"

BG_W, BG_H = 768, 1024
TITLE_W, TITLE_H = 768, 200
BAR_W, BAR_H = 768, 140
CELL_W, CELL_H = 298, 149
SMALL_W, SMALL_H = 190, 80            # help and device buttons
NOTICE_W, NOTICE_H = 120, 100
BADGE = 40
POPUP_W, POPUP_H = 660, 270
MODE_W, MODE_H = 260, 130
SPLASH = 1366

BAND = st.rgb("#ff9a3c")


def _pattern(ctx, w, h, c, seed=0):
    """Scattered paw prints and notes, in a fixed arrangement."""
    k = 0
    for y in range(40, h, 120):
        for x in range(40 + (y // 120 % 2) * 60, w, 150):
            k += 1
            jx = ((k * 37 + seed) % 40) - 20
            jy = ((k * 53 + seed) % 30) - 15
            if k % 3 == 0:
                icons.music_note(ctx, x + jx, y + jy, 30, c)
            else:
                st.paw(ctx, x + jx, y + jy, 11, (k % 5 - 2) * 0.25, c)


def background():
    s, ctx = st.new(BG_W, BG_H)
    ctx.rectangle(0, 0, BG_W, BG_H)
    ctx.set_source(st.vgrad(0, BG_H, (0, st.rgb("#fff4d6")), (1, st.rgb("#ffe2b0"))))
    ctx.fill()
    _pattern(ctx, BG_W, BG_H, st.rgb("#f7d49c"))
    return s


def title():
    s, ctx = st.new(TITLE_W, TITLE_H)
    solid = 148
    ctx.rectangle(0, 0, TITLE_W, solid)
    ctx.set_source(st.vgrad(0, solid, (0, st.rgb("#ffc35a")), (1, BAND)))
    ctx.fill()
    # scalloped fringe: the list shows between the scallops as it scrolls. It
    # ends at 174: on a wide screen (4:3 held sideways) the title is scaled up
    # more than the list, and the first song's name starts near row 178.
    n = 16
    w = TITLE_W / n
    for i in range(n):
        ctx.new_path()
        ctx.move_to(i * w, solid - 1)
        ctx.arc_negative(i * w + w / 2, solid, w / 2, math.pi, 0)
        ctx.line_to((i + 1) * w, solid - 1)
        ctx.close_path()
        st.fill_stroke(ctx, st.WHITE if i % 2 else st.rgb("#ff7a2a"), st.darker(BAND, 0.3), 2.5)
    ctx.rectangle(0, solid - 6, TITLE_W, 6)
    st.color(ctx, st.darker(BAND, 0.25))
    ctx.fill()
    # logo: a mouse peeking at the name
    ctx.save()
    ctx.translate(72, 84)
    ctx.scale(0.82, 0.82)
    characters.draw_mouse(ctx, 0, 0, mood="eager", plate=False)
    ctx.restore()
    st.text(ctx, "小老鼠学钢琴", 132, 70, 52, st.WHITE, align="left", outline=st.INK, outline_width=4, bold=1.6,
            shadow=(0, 4, 0.25))
    st.text(ctx, "viduv · 跟着亮键弹出每一首歌", 136, 122, 21, st.rgb("#7a3a10"), align="left", bold=0.3)
    for x, y, r in ((490, 40, 12), (540, 108, 9), (20, 24, 8)):
        st.star(ctx, x, y, r, r * 0.45)
        st.fill_stroke(ctx, st.rgb("#fff3a0"), st.GOLD_DARK, 1.5)
    return s


def bar():
    s, ctx = st.new(BAR_W, BAR_H)
    fringe = 32
    wood_top = fringe - 2
    ctx.rectangle(0, wood_top, BAR_W, BAR_H - wood_top)
    ctx.set_source(st.vgrad(wood_top, BAR_H, (0, st.rgb("#ffb050")), (1, st.rgb("#f07f22"))))
    ctx.fill()
    # a row of little piano keys along the top edge
    kw = BAR_W / 32
    for i in range(32):
        st.rounded_rect(ctx, i * kw + 0.75, 0, kw - 1.5, fringe, (0, 0, 4, 4))
        st.fill_stroke(ctx, st.WHITE, st.rgb("#8b8b99"), 1.2)
    for i in range(32):
        if i % 7 in (0, 1, 3, 4, 5):
            x = (i + 1) * kw
            st.rounded_rect(ctx, x - kw * 0.3, 0, kw * 0.6, fringe * 0.6, (0, 0, 2, 2))
            st.color(ctx, st.rgb("#2b2b33"))
            ctx.fill()
    ctx.rectangle(0, 0, BAR_W, 5)
    st.color(ctx, st.rgb("#c8372d"))
    ctx.fill()
    ctx.rectangle(0, wood_top, BAR_W, 4)
    st.color(ctx, st.darker(BAND, 0.3))
    ctx.fill()
    return s


def song_cell(pressed):
    """The stretchable song row: caps of 149 (left) and 146 (right) pixels round
    a 3-pixel middle column that is stretched to the visible width."""
    def draw():
        s, ctx = st.new(CELL_W, CELL_H)
        x, y, w, h = 4, 12, CELL_W - 8, CELL_H - 24
        face = st.rgb("#ffd9a6") if pressed else st.rgb("#fffaf0")
        border = st.ORANGE_DARK if pressed else st.rgb("#f0a85a")
        st.rounded_rect(ctx, x, y + 4, w, h, 34)
        st.color(ctx, st.BLACK, 0.13)
        ctx.fill()
        st.rounded_rect(ctx, x, y + (2 if pressed else 0), w, h, 34)
        st.fill_stroke(ctx, st.vgrad(y, y + h, (0, st.lighter(face, 0.4)), (1, face)), border, 3.5)
        cy = y + h / 2 + (2 if pressed else 0)
        # left: a note badge; right: a play arrow
        ctx.arc(66, cy, 34, 0, 2 * math.pi)
        st.fill_stroke(ctx, st.ORANGE if not pressed else st.ORANGE_DARK, st.darker(st.ORANGE, 0.3), 3)
        icons.music_note(ctx, 66, cy + 1, 34, st.WHITE)
        px = CELL_W - 66
        ctx.arc(px, cy, 26, 0, 2 * math.pi)
        st.fill_stroke(ctx, st.GREEN if not pressed else st.GREEN_DARK, st.darker(st.GREEN, 0.35), 3)
        ctx.move_to(px - 8, cy - 13)
        ctx.line_to(px + 13, cy)
        ctx.line_to(px - 8, cy + 13)
        ctx.close_path()
        st.color(ctx, st.WHITE)
        ctx.fill()
        return s
    return draw


def small_button(kind, pressed):
    face = st.BLUE if kind == "help" else st.rgb("#9b6ae0")
    words = "帮助" if kind == "help" else "智能钢琴"

    def draw():
        s, ctx = st.new(SMALL_W, SMALL_H)
        top = st.button_base(ctx, 0, 0, SMALL_W, SMALL_H, face, pressed, radius=26)
        cy = st.button_label_y(top, SMALL_H)
        ctx.arc(36, cy, 22, 0, 2 * math.pi)
        st.fill_stroke(ctx, st.WHITE, st.darker(face, 0.35), 2)
        if kind == "help":
            st.text(ctx, "?", 36, cy, 30, face, font=st.LATIN)
        else:
            icons.piano(ctx, 36, cy, 30, st.darker(face, 0.3))
        st.text(ctx, words, (58 + SMALL_W - 8) / 2, cy, 28 if kind == "help" else 25, st.WHITE,
                outline=st.darker(face, 0.45), outline_width=2.5, bold=1.0)
        return s
    return draw


def notice_button():
    """btn_tongzhi_rukou: sits in the screen's bottom-right corner."""
    s, ctx = st.new(NOTICE_W, NOTICE_H)
    face = st.GOLD
    st.rounded_rect(ctx, 8, 14, NOTICE_W - 4, NOTICE_H + 20, (30, 0, 0, 0))
    st.fill_stroke(ctx, st.vgrad(14, NOTICE_H, (0, st.lighter(face, 0.3)), (1, face)), st.INK, 3)
    icons.bell(ctx, 62, 48, 46, st.rgb("#e0452b"))
    st.text(ctx, "通知", 62, 84, 20, st.INK, bold=0.6)
    return s


def badge():
    s, ctx = st.new(BADGE, BADGE)
    ctx.arc(BADGE / 2, BADGE / 2, BADGE / 2 - 2, 0, 2 * math.pi)
    st.fill_stroke(ctx, st.vgrad(0, BADGE, (0, st.rgb("#ff6b5e")), (1, st.RED_DARK)), st.WHITE, 3)
    return s


def mode_popup():
    """pic_model_background: hangs from the title's fringe on two ropes."""
    s, ctx = st.new(POPUP_W, POPUP_H)
    for x in (120, POPUP_W - 120):
        ctx.move_to(x, 0)
        ctx.line_to(x, 40)
    st.color(ctx, st.WOOD_DARK)
    ctx.set_line_width(6)
    ctx.stroke()
    x, y, w, h = 6, 24, POPUP_W - 12, POPUP_H - 30
    st.rounded_rect(ctx, x, y + 5, w, h, 30)
    st.color(ctx, st.BLACK, 0.2)
    ctx.fill()
    st.rounded_rect(ctx, x, y, w, h, 30)
    st.fill_stroke(ctx, st.vgrad(y, y + h, (0, st.rgb("#fffaf0")), (1, st.rgb("#ffe7bf"))), st.WOOD_DARK, 5)
    for px in (120, POPUP_W - 120):
        ctx.arc(px, y + 14, 7, 0, 2 * math.pi)
        st.fill_stroke(ctx, st.GOLD, st.WOOD_DARK, 2)
    st.text(ctx, "选一种玩法", POPUP_W / 2, y + 24, 20, st.rgb("#b06a2a"), bold=0.4)
    return s


def mode_button(kind, pressed):
    classic = kind == "classic"
    face = st.BLUE if classic else st.rgb("#f2493d")
    words = "经典模式" if classic else "极速模式"
    sub = "弹完一首比快慢" if classic else "越来越快别弹错"

    def draw():
        s, ctx = st.new(MODE_W, MODE_H)
        top = st.button_base(ctx, 0, 0, MODE_W, MODE_H, face, pressed, radius=32, lip=8)
        cy = st.button_label_y(top, MODE_H, lip=8)
        ctx.arc(52, cy, 34, 0, 2 * math.pi)
        st.fill_stroke(ctx, st.WHITE, st.darker(face, 0.35), 2.5)
        if classic:
            icons.clock(ctx, 52, cy, 52, st.darker(face, 0.2))
        else:
            icons.lightning(ctx, 52, cy, 52, st.GOLD, outline=st.INK)
        tx = (90 + MODE_W - 10) / 2
        dark = st.darker(face, 0.45)
        st.text(ctx, words, tx, cy - 14, 32, st.WHITE, outline=dark, outline_width=2.5, bold=1.2)
        st.text(ctx, sub, tx, cy + 24, 18, st.WHITE, bold=0.3)
        return s
    return draw


def splash():
    """default_andriod: the loading picture. The loading scene keeps its width
    and stretches its height to the window, so it is as wide as the widest
    window (1366) and everything that matters sits in the middle 768."""
    s, ctx = st.new(SPLASH, SPLASH)
    ctx.rectangle(0, 0, SPLASH, SPLASH)
    ctx.set_source(st.vgrad(0, SPLASH, (0, st.rgb("#ffd27a")), (0.6, st.rgb("#ffb04a")), (1, st.rgb("#ff8a3c"))))
    ctx.fill()
    _pattern(ctx, SPLASH, SPLASH, st.rgb("#ffc266"), seed=5)
    c = SPLASH / 2
    ctx.arc(c, c - 60, 250, 0, 2 * math.pi)
    ctx.set_source(st.radial(c, c - 60, 40, 250, (0, st.WHITE, 0.8), (1, st.WHITE, 0.0)))
    ctx.fill()
    ctx.save()
    ctx.translate(c - 110, c - 60)
    ctx.scale(1.6, 1.6)
    characters.draw_cat(ctx, 0, 0, look=1, mood="alert")
    ctx.restore()
    ctx.save()
    ctx.translate(c + 120, c - 30)
    ctx.scale(1.5, 1.5)
    characters.draw_mouse(ctx, 0, 0, mood="happy", plate=False)
    ctx.restore()
    st.text(ctx, "小老鼠学钢琴", c, c + 150, 76, st.WHITE, outline=st.INK, outline_width=5, bold=2,
            shadow=(0, 5, 0.25))
    # a keyboard under the name
    kw, kh = 44, 90
    x0 = c - 7 * kw
    for i in range(14):
        st.rounded_rect(ctx, x0 + i * kw, c + 230, kw, kh, (0, 0, 6, 6))
        st.fill_stroke(ctx, st.WHITE if i != 4 else st.rgb("#ffd23a"), st.INK, 2.5)
    for i in range(13):
        if i % 7 in (0, 1, 3, 4, 5):
            st.rounded_rect(ctx, x0 + (i + 1) * kw - 13, c + 230, 26, 54, (0, 0, 4, 4))
            st.color(ctx, st.rgb("#2b2b33"))
            ctx.fill()
    return s


def pictures():
    pics = [
        ("pic_home_background.png", background),
        ("pic_home_title_0.png", title),
        ("pic_home_dibu_0.png", bar),
        ("btn_cell_song_normal.png", song_cell(False)),
        ("btn_cell_song_pressed.png", song_cell(True)),
        ("btn_game_help_normal.png", small_button("help", False)),
        ("btn_game_help_pressed.png", small_button("help", True)),
        ("btn_game_pianoinfo_normal.png", small_button("device", False)),
        ("btn_game_pianoinfo_pressed.png", small_button("device", True)),
        ("btn_tongzhi_rukou.png", notice_button),
        ("pic_tongzhi_shu.png", badge),
        ("pic_model_background.png", mode_popup),
        ("btn_game_classic_normal.png", mode_button("classic", False)),
        ("btn_game_classic_pressed.png", mode_button("classic", True)),
        ("btn_game_speed_normal.png", mode_button("speed", False)),
        ("btn_game_speed_pressed.png", mode_button("speed", True)),
        ("default_andriod.png", splash),
    ]
    return [(f"{FOLDER}/{name}", fn) for name, fn in pics]
