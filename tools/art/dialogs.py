"""Pieces of the tips dialog, the toast and the notice board.

Most of these are stretched as nine-slice sprites, so they are small and
their corners fit inside the caps the dialogs use: the tips panel
"bg_course_ipad" (46 x 62, caps 20 / 20 / 20 / 36), the strip under it
"tips0_bg_iphone@2x" (55 x 50, caps 26 / 20 / 19 / 20), the action button
(18 x 18, caps of 8) and the default middle-third caps of the toast and the
notice panel.
"""

import math

import characters
import icons
import style as st

FOLDER = "res/MainScene"


def veil():
    s, ctx = st.new(16, 16)
    ctx.rectangle(0, 0, 16, 16)
    st.color(ctx, st.BLACK, 0.5)
    ctx.fill()
    return s


def tips_panel():
    s, ctx = st.new(46, 62)
    st.rounded_rect(ctx, 1, 1, 44, 60, 14)
    st.fill_stroke(ctx, st.WHITE, st.rgb("#cbcfd3"), 2)
    return s


def tips_strip():
    s, ctx = st.new(55, 50)
    st.rounded_rect(ctx, 1, -20, 53, 69, (0, 0, 14, 14))
    st.fill_stroke(ctx, st.WHITE, st.rgb("#cbcfd3"), 2)
    return s


def toast():
    s, ctx = st.new(48, 48)
    st.rounded_rect(ctx, 1, 1, 46, 46, 14)
    st.color(ctx, st.rgb("#2b2b33"), 0.82)
    ctx.fill()
    return s


def notice_panel():
    s, ctx = st.new(96, 96)
    st.rounded_rect(ctx, 2, 2, 92, 92, 26)
    st.fill_stroke(ctx, st.rgb("#fffaf0"), st.ORANGE, 4)
    return s


def close_button(pressed, size=54):
    def draw():
        s, ctx = st.new(size, size)
        c = size / 2
        face = st.darker(st.RED, 0.15) if pressed else st.RED
        ctx.arc(c, c + 2, c - 3, 0, 2 * math.pi)
        st.color(ctx, st.BLACK, 0.2)
        ctx.fill()
        ctx.arc(c, c + (1 if pressed else 0), c - 3, 0, 2 * math.pi)
        st.fill_stroke(ctx, st.vgrad(0, size, (0, st.lighter(face, 0.25)), (1, face)), st.WHITE, 3.5)
        icons.cross(ctx, c, c + (1 if pressed else 0), size * 0.62, st.WHITE, width=size * 0.11)
        return s
    return draw


def action_button(pressed):
    s, ctx = st.new(18, 18)
    face = st.ORANGE_DARK if pressed else st.ORANGE
    st.rounded_rect(ctx, 0.75, 0.75, 16.5, 16.5, 7.5)
    st.fill_stroke(ctx, face, st.darker(face, 0.25), 1.5)
    return s


def banner_placeholder():
    """pic_tongzhi_moren: shown until a notice's banner arrives (and when it
    cannot). Also the banner area's stencil, so it is opaque to the edge. At
    250 high, hung 60 below the panel's top, it ends above the page dots."""
    w, h = 600, 250
    s, ctx = st.new(w, h)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(st.vgrad(0, h, (0, st.rgb("#bfe6ff")), (1, st.rgb("#eaf7ff"))))
    ctx.fill()
    for x, y, k in ((110, 70, 0.8), (470, 56, 0.6)):
        for dx, dy, r in ((-40, 6, 26), (-12, -10, 34), (22, -4, 30), (48, 8, 22)):
            ctx.new_sub_path()
            ctx.arc(x + dx * k, y + dy * k, r * k, 0, 2 * math.pi)
        st.color(ctx, st.WHITE, 0.9)
        ctx.fill()
    ctx.rectangle(0, h - 50, w, 50)
    st.color(ctx, st.GRASS)
    ctx.fill()
    ctx.save()
    ctx.translate(150, 150)
    characters.draw_cat(ctx, 0, 0, look=1, mood="alert")
    ctx.restore()
    ctx.save()
    ctx.translate(450, 168)
    characters.draw_mouse(ctx, 0, 0, mood="happy", plate=False)
    ctx.restore()
    icons.bell(ctx, 300, 100, 70, st.GOLD)
    st.text(ctx, "新消息", 300, 178, 34, st.WHITE, outline=st.BLUE_DARK, outline_width=3, bold=1.0)
    return s


def dot(current):
    def draw():
        s, ctx = st.new(16, 16)
        ctx.arc(8, 8, 6.5, 0, 2 * math.pi)
        st.fill_stroke(ctx, st.ORANGE if current else st.rgb("#d0d0d8"), st.WHITE, 1.5)
        return s
    return draw


def pictures():
    pics = [
        ("bg_translucent_ipad.png", veil),
        ("bg_course_ipad.png", tips_panel),
        ("tips0_bg_iphone@2x.png", tips_strip),
        ("btn_5_ipad.png", toast),
        ("bg_result_ipad.png", notice_panel),
        ("btn_guanbi_normal.png", close_button(False)),
        ("btn_guanbi_selected.png", close_button(True)),
        ("btn_tongzhi_buy_normal.png", lambda: action_button(False)),
        ("btn_tongzhi_buy_selected.png", lambda: action_button(True)),
        ("pic_tongzhi_moren.png", banner_placeholder),
        ("pic_tongzhi_dian1.png", dot(True)),
        ("pic_tongzhi_dian2.png", dot(False)),
    ]
    return [(f"{FOLDER}/{name}", fn) for name, fn in pics]
