"""Small pictograms drawn inside buttons and help pages.

Each function draws one icon centred on (cx, cy) fitting a square of side s.
"""

import math

import cairo

import style as st


def _stroke(ctx, c, w):
    st.color(ctx, c)
    ctx.set_line_width(w)
    ctx.stroke()


def music_note(ctx, cx, cy, s, c):
    """A pair of beamed eighth notes."""
    u = s / 10
    ctx.save()
    ctx.translate(cx - 5 * u, cy - 5 * u)
    st.ellipse(ctx, 2.2 * u, 8.0 * u, 1.9 * u, 1.45 * u)
    st.ellipse(ctx, 7.6 * u, 7.0 * u, 1.9 * u, 1.45 * u)
    st.color(ctx, c)
    ctx.fill()
    ctx.set_line_width(1.0 * u)
    ctx.move_to(3.8 * u, 8.0 * u)
    ctx.line_to(3.8 * u, 1.6 * u)
    ctx.move_to(9.2 * u, 7.0 * u)
    ctx.line_to(9.2 * u, 0.6 * u)
    ctx.stroke()
    ctx.move_to(3.3 * u, 1.0 * u)
    ctx.line_to(9.7 * u, 0.0 * u)
    ctx.line_to(9.7 * u, 2.2 * u)
    ctx.line_to(3.3 * u, 3.2 * u)
    ctx.close_path()
    ctx.fill()
    ctx.restore()


def clock(ctx, cx, cy, s, c, face=st.WHITE):
    r = s * 0.45
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    st.fill_stroke(ctx, face, c, s * 0.09)
    for i in range(12):
        a = i * math.pi / 6
        r0 = r * (0.72 if i % 3 == 0 else 0.8)
        ctx.move_to(cx + r0 * math.cos(a), cy + r0 * math.sin(a))
        ctx.line_to(cx + r * 0.88 * math.cos(a), cy + r * 0.88 * math.sin(a))
    _stroke(ctx, c, s * 0.04)
    ctx.move_to(cx, cy)
    ctx.line_to(cx, cy - r * 0.62)
    ctx.move_to(cx, cy)
    ctx.line_to(cx + r * 0.45, cy + r * 0.2)
    _stroke(ctx, c, s * 0.08)


def lightning(ctx, cx, cy, s, c, outline=None):
    u = s / 10
    pts = [(1.0, -5.0), (-3.2, 0.8), (-0.2, 0.8), (-1.4, 5.0), (3.4, -1.2), (0.3, -1.2), (2.2, -5.0)]
    ctx.new_path()
    for i, (x, y) in enumerate(pts):
        (ctx.move_to if i == 0 else ctx.line_to)(cx + x * u, cy + y * u)
    ctx.close_path()
    st.fill_stroke(ctx, c, outline, s * 0.06 if outline else 0)


def house(ctx, cx, cy, s, c):
    u = s / 10
    ctx.new_path()
    ctx.move_to(cx - 4.6 * u, cy - 0.3 * u)
    ctx.line_to(cx, cy - 4.6 * u)
    ctx.line_to(cx + 4.6 * u, cy - 0.3 * u)
    _stroke(ctx, c, 1.2 * u)
    st.rounded_rect(ctx, cx - 3.2 * u, cy - 1.2 * u, 6.4 * u, 5.6 * u, 0.6 * u)
    st.color(ctx, c)
    ctx.fill()
    st.rounded_rect(ctx, cx - 1.0 * u, cy + 1.2 * u, 2.0 * u, 3.2 * u, 0.5 * u)
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)


def replay(ctx, cx, cy, s, c):
    """A circular arrow going round clockwise, its head at the top."""
    r = s * 0.32
    ctx.new_path()
    ctx.arc(cx, cy, r, math.radians(-20), math.radians(270))
    _stroke(ctx, c, s * 0.12)
    ctx.move_to(cx + s * 0.2, cy - r)
    ctx.line_to(cx - s * 0.04, cy - r - s * 0.2)
    ctx.line_to(cx - s * 0.04, cy - r + s * 0.2)
    ctx.close_path()
    st.color(ctx, c)
    ctx.fill()


def piano(ctx, cx, cy, s, c, keys=5):
    """A short keyboard: white keys with black keys between them."""
    w, h = s, s * 0.62
    x0, y0 = cx - w / 2, cy - h / 2
    st.rounded_rect(ctx, x0, y0, w, h, s * 0.06)
    st.fill_stroke(ctx, st.WHITE, c, s * 0.06)
    kw = w / keys
    for i in range(1, keys):
        ctx.move_to(x0 + i * kw, y0)
        ctx.line_to(x0 + i * kw, y0 + h)
    _stroke(ctx, c, s * 0.035)
    for i in range(1, keys):
        if i % 7 in (3,):
            continue
        st.rounded_rect(ctx, x0 + i * kw - kw * 0.3, y0, kw * 0.6, h * 0.58, s * 0.02)
        st.color(ctx, c)
        ctx.fill()


def bluetooth(ctx, cx, cy, s, c):
    u = s / 10
    ctx.new_path()
    ctx.move_to(cx - 2.6 * u, cy - 2.4 * u)
    ctx.line_to(cx + 2.6 * u, cy + 2.2 * u)
    ctx.line_to(cx, cy + 4.6 * u)
    ctx.line_to(cx, cy - 4.6 * u)
    ctx.line_to(cx + 2.6 * u, cy - 2.2 * u)
    ctx.line_to(cx - 2.6 * u, cy + 2.4 * u)
    _stroke(ctx, c, 1.0 * u)


def bell(ctx, cx, cy, s, c):
    u = s / 10
    ctx.new_path()
    ctx.move_to(cx - 3.8 * u, cy + 2.6 * u)
    ctx.curve_to(cx - 3.0 * u, cy + 1.4 * u, cx - 3.2 * u, cy - 0.4 * u, cx - 3.0 * u, cy - 1.4 * u)
    ctx.curve_to(cx - 2.6 * u, cy - 4.6 * u, cx + 2.6 * u, cy - 4.6 * u, cx + 3.0 * u, cy - 1.4 * u)
    ctx.curve_to(cx + 3.2 * u, cy - 0.4 * u, cx + 3.0 * u, cy + 1.4 * u, cx + 3.8 * u, cy + 2.6 * u)
    ctx.close_path()
    st.color(ctx, c)
    ctx.fill()
    ctx.arc(cx, cy + 3.5 * u, 1.2 * u, 0, 2 * math.pi)
    ctx.fill()
    ctx.arc(cx, cy - 4.3 * u, 0.8 * u, 0, 2 * math.pi)
    ctx.fill()


def question(ctx, cx, cy, s, c, bg=None):
    if bg is not None:
        ctx.arc(cx, cy, s * 0.48, 0, 2 * math.pi)
        st.color(ctx, bg)
        ctx.fill()
    st.text(ctx, "?", cx, cy, s * 0.75, c, font=st.LATIN)


def cross(ctx, cx, cy, s, c, width=None):
    d = s * 0.3
    ctx.move_to(cx - d, cy - d)
    ctx.line_to(cx + d, cy + d)
    ctx.move_to(cx + d, cy - d)
    ctx.line_to(cx - d, cy + d)
    _stroke(ctx, c, width or s * 0.16)


def check(ctx, cx, cy, s, c):
    ctx.move_to(cx - s * 0.3, cy)
    ctx.line_to(cx - s * 0.08, cy + s * 0.24)
    ctx.line_to(cx + s * 0.32, cy - s * 0.24)
    _stroke(ctx, c, s * 0.16)


def chevron(ctx, cx, cy, s, c, direction):
    """A fat arrow head pointing left (-1) or right (+1)."""
    d = direction
    ctx.move_to(cx - d * s * 0.16, cy - s * 0.3)
    ctx.line_to(cx + d * s * 0.16, cy)
    ctx.line_to(cx - d * s * 0.16, cy + s * 0.3)
    _stroke(ctx, c, s * 0.16)


def hand(ctx, x, y, s, fill=st.WHITE, ink=st.INK):
    """A pointing hand whose fingertip is at (x, y), pointing up."""
    u = s / 10
    ctx.save()
    ctx.translate(x, y)
    ctx.new_path()
    st.rounded_rect(ctx, -1.1 * u, 0, 2.2 * u, 5.6 * u, 1.1 * u)
    st.fill_stroke(ctx, fill, ink, 0.45 * u)
    st.rounded_rect(ctx, -2.6 * u, 3.8 * u, 6.4 * u, 5.4 * u, 1.8 * u)
    st.fill_stroke(ctx, fill, ink, 0.45 * u)
    for i, dx in enumerate((1.1, 2.6)):
        ctx.move_to(dx * u, 4.3 * u)
        ctx.line_to(dx * u, 5.6 * u)
    st.color(ctx, ink)
    ctx.set_line_width(0.35 * u)
    ctx.stroke()
    st.rounded_rect(ctx, -1.1 * u, 0.2 * u, 2.2 * u, 4.6 * u, 1.1 * u)
    st.color(ctx, fill)
    ctx.fill()
    ctx.restore()


def crown_path(ctx, cx, cy, s):
    u = s / 10
    ctx.new_path()
    ctx.move_to(cx - 4.6 * u, cy + 3.0 * u)
    ctx.line_to(cx - 5.0 * u, cy - 3.0 * u)
    ctx.line_to(cx - 2.4 * u, cy - 0.4 * u)
    ctx.line_to(cx, cy - 4.4 * u)
    ctx.line_to(cx + 2.4 * u, cy - 0.4 * u)
    ctx.line_to(cx + 5.0 * u, cy - 3.0 * u)
    ctx.line_to(cx + 4.6 * u, cy + 3.0 * u)
    ctx.close_path()


def crown(ctx, cx, cy, s, fill, ink=st.INK):
    u = s / 10
    crown_path(ctx, cx, cy, s)
    st.fill_stroke(ctx, fill, ink, 0.45 * u)
    st.rounded_rect(ctx, cx - 4.8 * u, cy + 2.4 * u, 9.6 * u, 1.8 * u, 0.6 * u)
    st.fill_stroke(ctx, st.darker(fill, 0.12), ink, 0.45 * u)
    for dx, col in ((-2.6, st.RED), (0, st.BLUE), (2.6, st.GREEN)):
        ctx.arc(cx + dx * u, cy + 0.9 * u, 0.7 * u, 0, 2 * math.pi)
        st.fill_stroke(ctx, col, ink, 0.25 * u)
    for dx, dy in ((-5.0, -3.0), (0, -4.4), (5.0, -3.0)):
        ctx.arc(cx + dx * u, cy + dy * u, 0.7 * u, 0, 2 * math.pi)
        st.fill_stroke(ctx, st.WHITE, ink, 0.3 * u)
