"""The result layer's pictures: the panel, its titles, the lost-game signs, the
replay and home buttons (with their piano-connected variants), the glow and
the "new record" animation atlas.

Panel layout (from the panel's top edge, as the result layer places things):
title hangs from 30, the mode label from 168, the score about 85 lower and the
best label under it (to about 400); the two buttons are centred 123 above the
bottom edge at 175 from either side, scaled by 0.8.
"""

import math

import characters
import icons
import style as st

FOLDER = "res/GameScene/result"

PANEL_W, PANEL_H = 580, 620
TITLE_W, TITLE_H = 380, 96
OVER_W, OVER_H = 440, 130
WENZI_W, WENZI_H = 440, 64
BUTTON_W, BUTTON_H = 210, 110
GLOW = 600
FRAME_W, FRAME_H = 260, 150
FRAMES = 13
ATLAS_COLS = 4
PAD = 2


def panel():
    s, ctx = st.new(PANEL_W, PANEL_H)
    m = 6

    def outline():
        st.rounded_rect(ctx, m, m, PANEL_W - 2 * m, PANEL_H - 2 * m, 44)

    st.soft_shadow(ctx, outline, dy=5, alpha=0.3)
    outline()
    st.fill_stroke(ctx, st.vgrad(0, PANEL_H, (0, st.rgb("#fff9ec")), (1, st.rgb("#ffe9c4"))), st.ORANGE_DARK, 8)
    st.rounded_rect(ctx, m + 14, m + 14, PANEL_W - 2 * m - 28, PANEL_H - 2 * m - 28, 32)
    ctx.set_dash([10, 8])
    st.color(ctx, st.rgb("#f3c27e"))
    ctx.set_line_width(2.5)
    ctx.stroke()
    ctx.set_dash([])
    # the card on which the mode, the score and the best record are written
    st.rounded_rect(ctx, 60, 142, PANEL_W - 120, 270, 26)
    st.fill_stroke(ctx, st.rgb("#fffdf7"), st.rgb("#f5d3a0"), 2.5)
    # paw prints and notes in the lower corners
    for x, y, a in ((62, 560, -0.4), (100, 520, -0.2), (PANEL_W - 62, 560, 0.4), (PANEL_W - 100, 520, 0.2)):
        st.paw(ctx, x, y, 13, a, st.rgb("#f6d6a6"))
    icons.music_note(ctx, 290, 446, 30, st.rgb("#f3c27e"))
    return s


def ribbon(w, h, face, words, size):
    """A banner with folded tails, the words on it."""
    def draw():
        s, ctx = st.new(w, h)
        tail = 34
        y0, y1 = h * 0.18, h * 0.86
        dark = st.darker(face, 0.3)
        for side in (-1, 1):
            x_out = 0 if side < 0 else w
            x_in = tail + 8 if side < 0 else w - tail - 8
            ctx.new_path()
            ctx.move_to(x_in, y0 + 14)
            ctx.line_to(x_out, y0 + 14)
            ctx.line_to(x_out + side * -14, (y0 + y1) / 2 + 7 + 7)
            ctx.line_to(x_out, y1 + 12)
            ctx.line_to(x_in, y1 + 12)
            ctx.close_path()
            st.fill_stroke(ctx, dark, st.INK, 3)
        st.rounded_rect(ctx, tail, y0, w - 2 * tail, y1 - y0, 10)
        st.fill_stroke(ctx, st.vgrad(y0, y1, (0, st.lighter(face, 0.25)), (1, face)), st.INK, 3)
        st.rounded_rect(ctx, tail + 8, y0 + 5, w - 2 * tail - 16, (y1 - y0) * 0.3, 6)
        st.color(ctx, st.WHITE, 0.3)
        ctx.fill()
        st.text(ctx, words, w / 2, (y0 + y1) / 2 + 1, size, st.WHITE, outline=st.darker(face, 0.45),
                outline_width=3, bold=1.4)
        return s
    return draw


def gameover_sign():
    """pic_gameover: hangs from the panel's top over the title of a lost game."""
    s, ctx = st.new(OVER_W, OVER_H)
    face = st.rgb("#7b7fd6")
    st.rounded_rect(ctx, 4, 6, OVER_W - 8, OVER_H - 12, 26)
    st.fill_stroke(ctx, st.vgrad(0, OVER_H, (0, st.lighter(face, 0.2)), (1, face)), st.INK, 3.5)
    st.rounded_rect(ctx, 16, 14, OVER_W - 32, 30, 14)
    st.color(ctx, st.WHITE, 0.25)
    ctx.fill()
    # the caught mouse, small, on the left
    ctx.save()
    ctx.translate(72, OVER_H / 2 + 8)
    ctx.scale(0.62, 0.62)
    characters.draw_mouse(ctx, 0, 0, mood="caught", plate=False)
    ctx.restore()
    st.text(ctx, "哎呀，失败了", 262, OVER_H / 2, 44, st.WHITE, outline=st.darker(face, 0.5), outline_width=3,
            bold=1.4)
    return s


def gameover_words():
    """pic_gameover_wenzi: stands where the score would be."""
    s, ctx = st.new(WENZI_W, WENZI_H)
    st.text(ctx, "差一点点！再试一次吧", WENZI_W / 2, WENZI_H / 2, 34, st.RESULT_TEXT, outline=st.WHITE,
            outline_width=2.5, bold=1.0)
    return s


def result_button(kind, piano, pressed):
    """Replay (green) or home (orange); the piano variants add which piano
    button does the same."""
    face = st.GREEN if kind == "replay" else st.ORANGE
    words = "再玩一次" if kind == "replay" else "回首页"
    hint = "或按任一黑键" if kind == "replay" else "或按模式键"

    def draw():
        s, ctx = st.new(BUTTON_W, BUTTON_H)
        top = st.button_base(ctx, 0, 0, BUTTON_W, BUTTON_H, face, pressed, radius=30)
        cy = st.button_label_y(top, BUTTON_H)
        ix = 44
        ctx.arc(ix, cy, 27, 0, 2 * math.pi)
        st.fill_stroke(ctx, st.WHITE, st.darker(face, 0.35), 2.5)
        (icons.replay if kind == "replay" else icons.house)(ctx, ix, cy, 38, st.darker(face, 0.15))
        tx = (ix + 27 + BUTTON_W - 10) / 2
        dark = st.darker(face, 0.45)
        if piano:
            st.text(ctx, words, tx, cy - 14, 28, st.WHITE, outline=dark, outline_width=2.5, bold=1.0)
            st.rounded_rect(ctx, tx - 64, cy + 8, 128, 28, 14)
            st.color(ctx, st.BLACK, 0.22)
            ctx.fill()
            st.text(ctx, hint, tx, cy + 22, 18, st.WHITE, bold=0.4)
        else:
            st.text(ctx, words, tx + 2, cy, 29 if kind == "replay" else 33, st.WHITE, outline=dark, outline_width=2.5,
                    bold=1.2)
        return s
    return draw


def glow():
    s, ctx = st.new(GLOW, GLOW)
    c = GLOW / 2
    rays = 18
    for i in range(rays):
        a0 = 2 * math.pi * i / rays
        ctx.move_to(c, c)
        ctx.arc(c, c, c, a0, a0 + math.pi / rays)
        ctx.close_path()
    ctx.set_source(st.radial(c, c, 20, c, (0, st.rgb("#fff3a0"), 0.95), (0.55, st.GOLD, 0.55), (1, st.GOLD, 0.0)))
    ctx.fill()
    ctx.arc(c, c, c * 0.45, 0, 2 * math.pi)
    ctx.set_source(st.radial(c, c, 0, c * 0.45, (0, st.WHITE, 0.8), (1, st.WHITE, 0.0)))
    ctx.fill()
    return s


# ---------------------------------------------------------------- new record

def record_frame(ctx, i):
    """Frame i (0..12) of the new-record animation: a crown that bobs and
    shines, with stars twinkling round it. Drawn at (0, 0) .. (FRAME_W, FRAME_H)."""
    t = i / FRAMES
    cx = FRAME_W / 2
    bob = 5 * math.sin(2 * math.pi * t)
    size = 132 * (1 + 0.05 * math.sin(2 * math.pi * t + 0.8))
    cy = FRAME_H - 70 + bob
    # stars round the crown
    spots = [(-100, -30, 15), (-72, -56, 10), (80, -58, 12), (104, -24, 16), (-30, -62, 8), (-112, 22, 9),
             (114, 26, 9)]
    for k, (dx, dy, r) in enumerate(spots):
        phase = (t + k * 0.37) % 1.0
        g = max(0.0, math.sin(math.pi * phase))
        if g < 0.05:
            continue
        st.star(ctx, cx + dx, FRAME_H - 70 + dy, r * g, r * g * 0.42, points=4 if k % 2 else 5,
                rot=phase * 1.5)
        st.fill_stroke(ctx, st.rgb("#fff6b0") if k % 2 else st.GOLD, st.GOLD_DARK, 1.5)
    icons.crown(ctx, cx, cy, size, st.GOLD)
    # a shine that sweeps across the crown in the first half of the cycle
    if i < 7:
        ctx.save()
        icons.crown_path(ctx, cx, cy, size)
        ctx.clip()
        x = cx - size * 0.7 + i * size * 0.24
        ctx.move_to(x, cy - size / 2)
        ctx.line_to(x + 16, cy - size / 2)
        ctx.line_to(x - 8, cy + size * 0.3)
        ctx.line_to(x - 24, cy + size * 0.3)
        ctx.close_path()
        st.color(ctx, st.WHITE, 0.55)
        ctx.fill()
        ctx.restore()


def _atlas_slot(i):
    col, row = i % ATLAS_COLS, i // ATLAS_COLS
    return PAD // 2 + col * (FRAME_W + PAD), PAD // 2 + row * (FRAME_H + PAD)


def atlas_size():
    rows = (FRAMES + ATLAS_COLS - 1) // ATLAS_COLS
    return ATLAS_COLS * (FRAME_W + PAD), rows * (FRAME_H + PAD)


def highscore_atlas():
    w, h = atlas_size()
    s, ctx = st.new(w, h)
    for i in range(FRAMES):
        x, y = _atlas_slot(i)
        ctx.save()
        ctx.rectangle(x, y, FRAME_W, FRAME_H)
        ctx.clip()
        ctx.translate(x, y)
        record_frame(ctx, i)
        ctx.restore()
    return s


def highscore_plist():
    """The sprite frames of highscore.png as a format-2 property list."""
    w, h = atlas_size()
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '    <key>frames</key>', '    <dict>']
    for i in range(FRAMES):
        x, y = _atlas_slot(i)
        out += [f'        <key>{i + 1:03d}.png</key>', '        <dict>',
                '            <key>frame</key>', f'            <string>{{{{{x},{y}}},{{{FRAME_W},{FRAME_H}}}}}</string>',
                '            <key>offset</key>', '            <string>{0,0}</string>',
                '            <key>rotated</key>', '            <false/>',
                '            <key>sourceColorRect</key>',
                f'            <string>{{{{0,0}},{{{FRAME_W},{FRAME_H}}}}}</string>',
                '            <key>sourceSize</key>', f'            <string>{{{FRAME_W},{FRAME_H}}}</string>',
                '        </dict>']
    out += ['    </dict>', '    <key>metadata</key>', '    <dict>',
            '        <key>format</key>', '        <integer>2</integer>',
            '        <key>size</key>', f'        <string>{{{w},{h}}}</string>',
            '        <key>textureFileName</key>', '        <string>highscore.png</string>',
            '    </dict>', '</dict>', '</plist>', '']
    return "\n".join(out).encode("utf-8")


def pictures():
    pics = [
        ("bg_game_end.png", panel),
        ("pic_game_end.png", ribbon(TITLE_W, TITLE_H, st.ORANGE, "本局结束", 40)),
        ("pic_game_record.png", ribbon(TITLE_W, TITLE_H, st.rgb("#f2493d"), "新纪录！", 42)),
        ("pic_gameover.png", gameover_sign),
        ("pic_gameover_wenzi.png", gameover_words),
        ("pic_guang.png", glow),
        ("highscore.png", highscore_atlas),
    ]
    for kind in ("replay", "home"):
        for piano, suffix in ((False, ""), (True, "_2")):
            pics.append((f"btn_{kind}{suffix}_normal.png", result_button(kind, piano, False)))
            pics.append((f"btn_{kind}{suffix}_pressed.png", result_button(kind, piano, True)))
    return [(f"{FOLDER}/{name}", fn) for name, fn in pics]


def files():
    return [(f"{FOLDER}/highscore.plist", highscore_plist)]
