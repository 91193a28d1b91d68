"""Palette, fonts and shared shapes of the picture generator.

All drawing happens in picture pixels with the origin at the top-left corner
(cairo's convention); one pixel is one point of the game's design space.
"""

import io
import math
import os
import subprocess

import cairo
import numpy as np
from PIL import Image


def rgb(hexcode):
    """'#rrggbb' -> (r, g, b) floats in 0..1."""
    h = hexcode.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def darker(c, t=0.2):
    return mix(c, (0, 0, 0), t)


def lighter(c, t=0.2):
    return mix(c, (1, 1, 1), t)


# Palette: warm wood and cream for the furniture, sky and grass outside,
# one colour per tile state so that a row's outcome reads at a glance.
INK = rgb("#4a2a14")          # outlines and dark text
CREAM = rgb("#fff7e6")
PAPER = rgb("#fffdf7")
WOOD = rgb("#d48a45")
WOOD_DARK = rgb("#9c5a25")
WOOD_LIGHT = rgb("#efbe84")
FELT = rgb("#c8372d")
GOLD = rgb("#ffc93c")
GOLD_DARK = rgb("#e39a12")
ORANGE = rgb("#ff8a1e")
ORANGE_DARK = rgb("#d8620b")
SKY_TOP = rgb("#78c8ff")
SKY_LOW = rgb("#e3f5ff")
GRASS = rgb("#7cc95a")
GRASS_DARK = rgb("#4f9e3a")
BLUE = rgb("#3d9cf0")
BLUE_DARK = rgb("#1f6fc0")
GREEN = rgb("#5cc26b")
GREEN_DARK = rgb("#35914a")
RED = rgb("#f0564a")
RED_DARK = rgb("#b8322a")
PINK = rgb("#f7a9b8")
GRAY = rgb("#9a9aa8")
WHITE = (1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0)

# Texts the system draws itself over our pictures (kept in mind for contrast).
LIST_TEXT = (177 / 255, 76 / 255, 0)       # song titles on the list cells
RESULT_TEXT = (208 / 255, 84 / 255, 55 / 255)  # mode and best labels

# Fonts: Chinese through WenQuanYi Micro Hei, Latin letters and digits through
# DejaVu Sans Bold. Both are resolved by fontconfig; check_fonts() makes sure
# the expected files answer, so a machine without them fails loudly instead of
# drawing with a stand-in.
CJK = "WenQuanYi Micro Hei"
LATIN = "DejaVu Sans"
_FONT_FILES = {CJK: "wqy-microhei.ttc", LATIN: "DejaVuSans-Bold.ttf"}


def check_fonts():
    for family, filename in _FONT_FILES.items():
        pattern = family + (":bold" if family == LATIN else "")
        found = subprocess.run(["fc-match", "-f", "%{file}", pattern],
                               capture_output=True, text=True).stdout
        if os.path.basename(found) != filename:
            raise SystemExit(f"make_art: font '{family}' resolves to '{found}', "
                             f"expected {filename} (run tools/install-tool-deps.sh)")


def new(w, h):
    """A transparent ARGB surface and its context."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w), int(h))
    ctx = cairo.Context(surface)
    opts = cairo.FontOptions()
    opts.set_antialias(cairo.ANTIALIAS_GRAY)
    opts.set_hint_style(cairo.HINT_STYLE_NONE)
    opts.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(opts)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    return surface, ctx


def to_image(surface):
    """Cairo's premultiplied BGRA -> a straight-alpha RGBA Pillow image."""
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    buf = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)
    bgra = buf[:, :w * 4].reshape(h, w, 4).astype(np.float64)
    a = bgra[:, :, 3:4]
    safe = np.where(a == 0, 1, a)
    rgb_ = np.where(a == 0, 0, np.clip(np.round(bgra[:, :, 2::-1] * 255.0 / safe), 0, 255))
    out = np.concatenate([rgb_, a], axis=2).astype(np.uint8)
    return Image.fromarray(out, "RGBA")


def png_bytes(img, palette):
    """PNG bytes without metadata chunks (no time stamps: same bytes every run)."""
    if palette:
        img = img.quantize(colors=256, method=Image.Quantize.LIBIMAGEQUANT, dither=0)
    out = io.BytesIO()
    img.save(out, format="PNG", optimize=True)
    return out.getvalue()


def encode(surface):
    """Best PNG of a surface: an 8-bit palette when it looks the same, else RGBA."""
    img = to_image(surface)
    full = png_bytes(img, palette=False)
    if img.width * img.height < 64:
        return full
    pal = png_bytes(img, palette=True)
    back = np.asarray(Image.open(io.BytesIO(pal)).convert("RGBA")).astype(np.int32)
    orig = np.asarray(img).astype(np.int32)
    # Compare premultiplied colours: errors under transparent pixels do not show.
    a0, a1 = orig[:, :, 3:4], back[:, :, 3:4]
    err = np.abs(orig[:, :, :3] * a0 // 255 - back[:, :, :3] * a1 // 255).max(axis=2)
    err = np.maximum(err, np.abs(a0 - a1)[:, :, 0])
    if len(pal) < len(full) and err.mean() < 1.2 and np.percentile(err, 99.5) < 16:
        return pal
    return full


# ---------------------------------------------------------------- shapes

def rounded_rect(ctx, x, y, w, h, r):
    """Path of a rectangle with corner radii r (one number or (tl, tr, br, bl))."""
    if not isinstance(r, (tuple, list)):
        r = (r, r, r, r)
    tl, tr, br, bl = [min(v, w / 2, h / 2) for v in r]
    ctx.new_sub_path()
    ctx.arc(x + w - tr, y + tr, tr, -math.pi / 2, 0) if tr else ctx.move_to(x + w, y)
    ctx.arc(x + w - br, y + h - br, br, 0, math.pi / 2) if br else ctx.line_to(x + w, y + h)
    ctx.arc(x + bl, y + h - bl, bl, math.pi / 2, math.pi) if bl else ctx.line_to(x, y + h)
    ctx.arc(x + tl, y + tl, tl, math.pi, 1.5 * math.pi) if tl else ctx.line_to(x, y)
    ctx.close_path()


def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def star(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    ctx.new_sub_path()
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        (ctx.move_to if i == 0 else ctx.line_to)(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()


def paw(ctx, x, y, r, angle, c):
    """A paw print (pad and four toes) of pad radius r, turned by angle."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    ellipse(ctx, 0, 0, r, r * 0.85)
    for dx, dy in ((-1.0, -1.15), (-0.35, -1.55), (0.35, -1.55), (1.0, -1.15)):
        ellipse(ctx, dx * r, dy * r, r * 0.32, r * 0.38)
    color(ctx, c)
    ctx.fill()
    ctx.restore()


def color(ctx, c, a=1.0):
    ctx.set_source_rgba(c[0], c[1], c[2], a)


def vgrad(y0, y1, *stops):
    """Vertical linear gradient; stops are (offset, colour[, alpha])."""
    g = cairo.LinearGradient(0, y0, 0, y1)
    for s in stops:
        g.add_color_stop_rgba(s[0], *s[1], s[2] if len(s) > 2 else 1.0)
    return g


def radial(cx, cy, r0, r1, *stops):
    g = cairo.RadialGradient(cx, cy, r0, cx, cy, r1)
    for s in stops:
        g.add_color_stop_rgba(s[0], *s[1], s[2] if len(s) > 2 else 1.0)
    return g


def fill_stroke(ctx, fill, stroke=None, width=0.0, fill_alpha=1.0):
    """Fill the current path (colour or pattern), then stroke it."""
    if isinstance(fill, cairo.Pattern):
        ctx.set_source(fill)
    else:
        color(ctx, fill, fill_alpha)
    if stroke is not None and width > 0:
        ctx.fill_preserve()
        color(ctx, stroke)
        ctx.set_line_width(width)
        ctx.stroke()
    else:
        ctx.fill()


def soft_shadow(ctx, path_fn, dx=0, dy=4, alpha=0.25, spread=(6, 3)):
    """A cheap blurred shadow: the path stroked wide and faint, then filled."""
    ctx.save()
    ctx.translate(dx, dy)
    for width, a in ((spread[0], alpha * 0.35), (spread[1], alpha * 0.6)):
        path_fn()
        color(ctx, BLACK, a)
        ctx.set_line_width(width)
        ctx.stroke()
    path_fn()
    color(ctx, BLACK, alpha)
    ctx.fill()
    ctx.restore()


# ---------------------------------------------------------------- text

def _face(ctx, font, size):
    ctx.select_font_face(font, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if font == LATIN else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)


def text_width(ctx, s, size, font=CJK):
    _face(ctx, font, size)
    return ctx.text_extents(s).x_advance


def text(ctx, s, x, y, size, fill, font=CJK, align="center", valign="middle",
         outline=None, outline_width=0.0, bold=0.0, shadow=None):
    """Draws s with its reference point at (x, y).

    align: left/center/right of the advance; valign: middle centres the ink
    box, baseline puts the baseline on y. bold thickens the glyphs by stroking
    them in their own colour (the Chinese font has no bold face); outline
    strokes a border of outline_width around them.
    """
    _face(ctx, font, size)
    ext = ctx.text_extents(s)
    if align == "center":
        x0 = x - ext.x_advance / 2
    elif align == "right":
        x0 = x - ext.x_advance
    else:
        x0 = x
    y0 = y - (ext.y_bearing + ext.height / 2) if valign == "middle" else y

    def path():
        ctx.new_path()
        ctx.move_to(x0, y0)
        ctx.text_path(s)

    if shadow is not None:
        ctx.save()
        ctx.translate(*shadow[:2])
        path()
        color(ctx, BLACK, shadow[2])
        ctx.fill_preserve()
        ctx.set_line_width(2 * outline_width + bold)
        ctx.stroke()
        ctx.restore()
    if outline is not None and outline_width > 0:
        path()
        color(ctx, outline)
        ctx.set_line_width(2 * outline_width + bold)
        ctx.stroke()
    path()
    if isinstance(fill, cairo.Pattern):
        ctx.set_source(fill)
    else:
        color(ctx, fill)
    if bold > 0:
        ctx.fill_preserve()
        ctx.set_line_width(bold)
        ctx.stroke()
    else:
        ctx.fill()
    return ext


def wrap(ctx, s, size, width, font=CJK):
    """Breaks s into lines no wider than width (any character may end a line;
    closing punctuation never starts one)."""
    closing = "，。！？、；：）」』"
    lines, line = [], ""
    for ch in s:
        if ch == "\n":
            lines.append(line)
            line = ""
            continue
        if line and text_width(ctx, line + ch, size, font) > width and ch not in closing:
            lines.append(line)
            line = ch
        else:
            line += ch
    if line:
        lines.append(line)
    return lines


def paragraph(ctx, s, x, y, width, size, fill, line_height=1.45, font=CJK, bold=0.0):
    """Left-aligned wrapped text from the top-left (x, y); returns the bottom y."""
    for line in wrap(ctx, s, size, width, font):
        text(ctx, line, x, y + size * 0.5, size, fill, font, align="left", bold=bold)
        y += size * line_height
    return y


# ---------------------------------------------------------------- buttons

LIP = 6  # height of the darker edge under a raised button


def button_base(ctx, x, y, w, h, face, pressed, radius=None, border=INK, lip=LIP):
    """A friendly raised button filling (x, y, w, h), lip included.

    Pressed: the face sinks onto its lip and darkens. Returns the top of the
    face, so callers can move the label with it.
    """
    r = radius if radius is not None else min(h * 0.32, 28)
    top = y + (lip - 1 if pressed else 0)
    fh = h - lip
    face_c = darker(face, 0.12) if pressed else face
    # lip
    rounded_rect(ctx, x + 1.5, y + lip + 1.5, w - 3, fh - 3, r)
    fill_stroke(ctx, darker(face, 0.38), border, 3)
    # face
    rounded_rect(ctx, x + 1.5, top + 1.5, w - 3, fh - 3, r)
    fill_stroke(ctx, vgrad(top, top + fh, (0, lighter(face_c, 0.25)), (0.55, face_c), (1, darker(face_c, 0.06))),
                border, 3)
    # gloss
    if not pressed:
        rounded_rect(ctx, x + 8, top + 6, w - 16, fh * 0.36, r * 0.7)
        color(ctx, WHITE, 0.28)
        ctx.fill()
    return top


def button_label_y(top, h, lip=LIP):
    """Vertical centre of a button's face whose top is top."""
    return top + (h - lip) / 2
