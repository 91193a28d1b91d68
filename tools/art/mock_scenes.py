#!/usr/bin/python3
"""Mock-ups of the scenes built from the package's pictures (not committed).

    /usr/bin/python3 tools/art/mock_scenes.py [WIDTHxHEIGHT ...]

Lays the pictures out the way the scenes do (positions, anchors, scales,
source rectangles and cap insets of the game's layout rules) at a visible size
of 768 x 1024 and, by default, also 768 x 1365 and 1365 x 1024, and writes
/tmp/viduv_mock_<scene>_<w>x<h>.png. A node model close to the engine's:
y grows upward, a sprite's position is its anchor point, a layer's position
is its lower-left corner and it scales about its centre.
"""

import math
import os
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import style as st  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
SEARCH = ["res/GameScene/character", "res/GameScene/result", "res/GameScene/ui", "res/MainScene",
          "res/MainScene/help"]
_cache = {}


def picture(name):
    if name not in _cache:
        for folder in SEARCH:
            path = os.path.join(ASSETS, folder, name)
            if os.path.exists(path):
                _cache[name] = cairo.ImageSurface.create_from_png(path)
                break
        else:
            raise SystemExit(f"mock: no picture {name}")
    return _cache[name]


class Screen:
    """The screen model of the start-up: design size, visible origin and size."""

    def __init__(self, fw, fh):
        sx, sy = fw / 768, fh / 1024
        scale = sx / sy if sx > sy else sy / sx
        self.design = (768 * scale, 1024 * scale)
        f = max(fw / self.design[0], fh / self.design[1])
        self.vw, self.vh = fw / f, fh / f
        self.ox, self.oy = (self.design[0] - self.vw) / 2, (self.design[1] - self.vh) / 2


class Node:
    def __init__(self, w=0.0, h=0.0, pos=(0, 0), anchor=(0.5, 0.5), scale=(1, 1), layer=False, z=0,
                 paint=None, visible=True, rotation=0.0):
        self.w, self.h = w, h
        self.pos, self.anchor, self.scale = pos, anchor, scale
        self.layer, self.z, self.paint, self.visible, self.rotation = layer, z, paint, visible, rotation
        self.children = []
        self.stencil = None

    def add(self, child, z=None):
        if z is not None:
            child.z = z
        self.children.append(child)
        return child

    def matrix(self):
        ax, ay = self.anchor[0] * self.w, self.anchor[1] * self.h
        sx, sy = self.scale
        m = cairo.Matrix()
        m = cairo.Matrix(x0=-ax, y0=-ay).multiply(cairo.Matrix(sx, 0, 0, sy, 0, 0))
        if self.rotation:
            r = math.radians(-self.rotation)  # clockwise in the engine
            m = m.multiply(cairo.Matrix(math.cos(r), math.sin(r), -math.sin(r), math.cos(r), 0, 0))
        tx, ty = self.pos
        if self.layer:
            tx, ty = tx + ax, ty + ay
        return m.multiply(cairo.Matrix(x0=tx, y0=ty))

    def to_world(self, chain, x, y):
        for node in reversed(chain + [self]):
            x, y = node.matrix().transform_point(x, y)
        return x, y

    def draw(self, ctx):
        if not self.visible:
            return
        ctx.save()
        ctx.transform(self.matrix())
        kids = sorted(enumerate(self.children), key=lambda e: (e[1].z, e[0]))
        below = [c for _, c in kids if c.z < 0]
        above = [c for _, c in kids if c.z >= 0]
        for c in below:
            c.draw(ctx)
        if self.stencil is not None:
            ctx.push_group()
            for c in above:
                c.draw(ctx)
            group = ctx.pop_group()
            ctx.push_group()
            self.stencil.draw(ctx)
            mask = ctx.pop_group()
            ctx.set_source(group)
            ctx.mask(mask)
        else:
            if self.paint:
                self.paint(ctx, self)
            for c in above:
                c.draw(ctx)
        ctx.restore()


def _paint_surface(surface, rect=None, flip_x=False):
    def paint(ctx, node):
        x, y, w, h = rect if rect else (0, 0, surface.get_width(), surface.get_height())
        ctx.save()
        ctx.translate(0, h)
        ctx.scale(1, -1)
        if flip_x:
            ctx.translate(w, 0)
            ctx.scale(-1, 1)
        ctx.rectangle(0, 0, w, h)
        ctx.clip()
        ctx.set_source_surface(surface, -x, -y)
        ctx.paint()
        ctx.restore()
    return paint


def sprite(name, pos=(0, 0), anchor=(0.5, 0.5), scale=1.0, rect=None, flip_x=False, z=0, rotation=0.0):
    surface = picture(name)
    w, h = (rect[2], rect[3]) if rect else (surface.get_width(), surface.get_height())
    sc = scale if isinstance(scale, tuple) else (scale, scale)
    return Node(w, h, pos, anchor, sc, z=z, paint=_paint_surface(surface, rect, flip_x), rotation=rotation)


def nine_slice(name, size, insets=None, rect=None, pos=(0, 0), anchor=(0.5, 0.5), z=0):
    """A stretchable sprite; insets is the centre rectangle (x, y, w, h) in the
    picture, y from its top; None means the middle third."""
    surface = picture(name)
    rx, ry, rw, rh = rect if rect else (0, 0, surface.get_width(), surface.get_height())
    cx, cy, cw, ch = insets if insets else (rw / 3, rh / 3, rw / 3, rh / 3)
    tw, th = size

    def paint(ctx, node):
        xs = [0, cx, cx + cw, rw]
        ys = [0, cy, cy + ch, rh]
        txs = [0, cx, tw - (rw - cx - cw), tw]
        tys = [0, cy, th - (rh - cy - ch), th]
        ctx.save()
        ctx.translate(0, th)
        ctx.scale(1, -1)
        for i in range(3):
            for j in range(3):
                sw, sh = xs[i + 1] - xs[i], ys[j + 1] - ys[j]
                dw, dh = txs[i + 1] - txs[i], tys[j + 1] - tys[j]
                if sw <= 0 or sh <= 0 or dw <= 0 or dh <= 0:
                    continue
                ctx.save()
                ctx.set_antialias(cairo.ANTIALIAS_NONE)  # the engine draws slices as seamless quads
                ctx.rectangle(txs[i], tys[j], dw, dh)
                ctx.clip()
                ctx.translate(txs[i], tys[j])
                ctx.scale(dw / sw, dh / sh)
                ctx.set_source_surface(surface, -(rx + xs[i]), -(ry + ys[j]))
                ctx.get_source().set_filter(cairo.FILTER_BILINEAR)
                ctx.paint()
                ctx.restore()
        ctx.restore()
    return Node(tw, th, pos, anchor, z=z, paint=paint)


def label(text, size, rgb, pos=(0, 0), anchor=(0.5, 0.5), z=0):
    """A system-font label; "Arial" resolves to a font with Chinese glyphs."""
    probe, pctx = st.new(4, 4)
    w = st.text_width(pctx, text, size)
    pctx.select_font_face(st.CJK)
    pctx.set_font_size(size)
    fe = pctx.font_extents()
    h = fe[0] + fe[1]

    def paint(ctx, node):
        ctx.save()
        ctx.translate(0, h)
        ctx.scale(1, -1)
        st.text(ctx, text, 0, fe[0], size, tuple(c / 255 for c in rgb), align="left", valign="baseline")
        ctx.restore()
    return Node(w, h, pos, anchor, z=z, paint=paint)


def atlas_label(text, pos, anchor, z=0):
    surface = picture("pic_number_0.png")
    order = "./0123456789"

    def paint(ctx, node):
        for i, ch in enumerate(text):
            k = order.index(ch)
            ctx.save()
            ctx.translate(i * 42, 58)
            ctx.scale(1, -1)
            ctx.rectangle(0, 0, 42, 58)
            ctx.clip()
            ctx.set_source_surface(surface, -k * 42, 0)
            ctx.paint()
            ctx.restore()
    return Node(42 * len(text), 58, pos, anchor, z=z, paint=paint)


def render(root, scr, out):
    w, h = int(round(scr.vw)), int(round(scr.vh))
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(0, 0, 0)
    ctx.paint()
    ctx.translate(-scr.ox, scr.vh + scr.oy)
    ctx.scale(1, -1)
    root.draw(ctx)
    surface.write_to_png(out)
    print(out)


# ---------------------------------------------------------------- the game scene

def is_white(pc):
    return pc in (0, 2, 4, 5, 7, 9, 11)


LETTERS = ["pic_zimu_c.png", "pic_zimu_d.png", "pic_zimu_e.png", "pic_zimu_f.png", "pic_zimu_g.png",
           "pic_zimu_a.png", "pic_zimu_b.png"]
LETTER_OF = {0: 0, 1: 0, 2: 1, 3: 1, 4: 2, 5: 3, 6: 3, 7: 4, 8: 4, 9: 5, 10: 5, 11: 6}


def tile(color, note=None, light=None, flip=False):
    names = ["pic_cat_0.png", "pic_cat_1.png", "pic_cat_2.png", "pic_cat_3.png", "pic_cat_4.png",
             "pic_cat_start.png", "pic_mouse_0.png", "pic_mouse_1.png", "pic_mouse_2.png"]
    t = sprite(names[color], scale=0.792, flip_x=flip)
    w, h = t.w, t.h
    if note is not None:
        t.add(sprite(LETTERS[LETTER_OF[note % 12]], pos=(0.5 * w, 0.67 * h)))
        digit = 3 if note >= 84 else 2 if note >= 72 else 1 if note >= 60 else None
        if digit:
            t.add(sprite(f"pic_shuzi{digit}.png", pos=(0.63 * w, 0.72 * h)))
        if not is_white(note % 12):
            t.add(sprite("pic_shenghao.png", pos=(0.37 * w, 0.72 * h)))
    if light:
        t.add(sprite(light, pos=(0.5 * w, 0.5 * h)))
    return t


def game_scene(scr, rows, min_note, lit, nxt, status="0/00", board_shift=0.0, result=None):
    """rows: lists of (column, color, note, light) for rows 0 up; lit / nxt: notes."""
    vw, vh, ox, oy = scr.vw, scr.vh, scr.ox, scr.oy
    root = Node(scr.design[0], scr.design[1], layer=True)
    bg = picture("pic_play_bg.png")
    k = max(vw / bg.get_width(), vh / bg.get_height())
    root.add(sprite("pic_play_bg.png", (ox + vw * 0.5, oy + vh), (0.5, 1), k), z=0)
    stage = Node(scr.design[0], scr.design[1], layer=True)
    box = picture("pic_play_box_background.png")
    bw, H = box.get_width(), box.get_height()
    stage.add(sprite("pic_play_box_background.png", (ox + vw * 0.5, oy + 55), (0.5, 0), 644 / bw), z=0)
    S = min(vw / 644, (vh - 158) / H)
    stage.scale = (S, S)
    if S > 1:
        y = vh * (S - 1) * 0.5
        if (vh - 158) / H > S:
            y += (vh - 130 - (H + 35) * S) * 0.5
        stage.pos = (0, y)
    else:
        stage.pos = (0, (vh - 158) * 0.5 - vh * S * 0.5)
    if vw > 644:
        side = picture("bg_2.png")
        P = side.get_height()
        # the visible origin in stage coordinates
        m = stage.matrix()
        m.invert()
        _, y = m.transform_point(ox, oy)
        f = (P + y) / P if y > 0 else (P - y) / P
        stage.add(sprite("bg_2.png", (ox + (vw - 644) * 0.5, P), (1, 1), (1, f)), z=30)
        stage.add(sprite("bg_2.png", (ox + (vw + 644) * 0.5, P), (0, 1), (1, f)), z=30)
    else:
        stage.scale = (vw / 644, vw / 644)
    tree = picture("pic_play_tree.png")
    tk = vw / tree.get_width()
    root.add(sprite("pic_play_tree.png", (ox, oy + 55 + stage.pos[1]), (0, 0), (tk, min(tk, S))), z=2000)
    toggle = sprite("btn_play_discon.png", (ox + vw - 12, oy + vh - 20), (1, 1))
    root.add(toggle, z=50)
    clip = Node(scr.design[0], scr.design[1], pos=(ox, oy), layer=True)
    clip.anchor = (0, 0)
    clip.stencil = sprite("pic_play_box_background.png", (vw * 0.5 - 268, 127), (0, 0), (536 / bw, 650 / H))
    board = Node(scr.design[0], scr.design[1], pos=(0, -board_shift), layer=True)
    clip.add(board)
    for r, row in enumerate(rows):
        for c, color, note, light in row:
            t = tile(color, note, light, flip=(color == 7 and (r + c) % 2 == 1))
            t.pos = (vw * 0.5 - 268 + 134 * c + 67, 188 + 130 * r)
            board.add(t, z=5)
    stage.add(clip, z=60)
    keys = Node(scr.design[0], scr.design[1], pos=(ox, oy), layer=True)
    keys.anchor = (0, 0)
    L = (vw - 644) * 0.5
    white_offsets = [0, 2, 4, 5, 7, 9, 11]
    lit_t, next_t = (lit - min_note) % 24, (nxt - min_note) % 24
    for i in range(14):
        tag = white_offsets[i % 7] + (12 if i > 6 else 0)
        name = "pic_qinjianbai_tishi_1.png" if tag == lit_t else "pic_qinjianbai.png"
        key = sprite(name, (L + 46 * (i + 0.5), 99), (0.5, 1))
        w, h = key.w, key.h
        key.add(label("cdefgab"[i % 7], 18, (128, 128, 128), (0.5 * w, 0.2 * h)), z=6000)
        mark = ("" if min_note == 48 else "1") if i <= 6 else ("1" if min_note <= 48 else "2")
        key.add(label(mark, 12, (128, 128, 128), (0.65 * w, 0.3 * h)), z=6000)
        if tag == next_t:
            _marker(key, "pic_qinjianbai_tishi_2.png", tag == lit_t)
        keys.add(key)
    for j in range(10):
        x = L + 46 * (j % 5 + 1 + (7 if j >= 5 else 0) + (1 if j % 5 >= 2 else 0))
        tag = [1, 3, 6, 8, 10][j % 5] + (12 if j > 4 else 0)
        name = "pic_qinjianhei_tishi_1.png" if tag == lit_t else "pic_qinjianhei.png"
        key = sprite(name, (x, 99), (0.5, 1))
        if tag == next_t:
            _marker(key, "pic_qinjianhei_tishi_2.png", tag == lit_t)
        keys.add(key)
    stage.add(keys, z=200)
    root.add(stage, z=60)
    root.add(atlas_label(status, (ox + 12, oy + vh - 56), (0, 0.5)), z=3)
    if result:
        root.add(result(scr), z=600)
    return root


def _marker(key, name, same):
    w, h = key.w, key.h
    if same:
        key.add(sprite(name, (0.5 * w, 0.5 * h), (0.5, 0), rect=(0, 0, w, h * 0.5)), z=3000)
    else:
        key.add(sprite(name, (0.5 * w, 0.5 * h)), z=3000)


def sample_rows():
    """A board at the start of a game: the start tile, then four rows."""
    plan = [(1, 60), (3, 62), (0, 64), (2, 66), (1, 67)]
    rows = []
    for r, (t, note) in enumerate(plan):
        row = []
        for c in range(4):
            if c == t:
                row.append((c, 5 if r == 0 else 6, note, None))
            else:
                row.append((c, 1 if c - t == 1 else 2 if t - c == 1 else 0, None, None))
        rows.append(row)
    return rows


def lost_rows():
    rows = sample_rows()
    rows[0] = [(c, 7 if color >= 5 else 3, n, "pic_mouse_light.png" if color >= 5 else None)
               for c, color, n, _ in rows[0]]
    lost = []
    for c, color, n, _ in rows[1]:
        if c == 2:
            lost.append((c, 4, n, "pic_cat_light.png"))
        else:
            lost.append((c, 8 if color >= 5 else 4, n, None))
    rows[1] = lost
    return rows


def result_layer(mode, score, best, record=False, lost=False, connected=False, frame=1):
    """The result layer over a game: score and best are the texts to show."""
    def build(scr):
        W, H = scr.design
        layer = Node(W, H, layer=True)
        layer.add(Node(W, H, anchor=(0, 0), paint=lambda ctx, n: (ctx.rectangle(0, 0, W, H),
                                                                    ctx.set_source_rgba(0, 0, 0, 127 / 255),
                                                                    ctx.fill())))
        panel = layer.add(sprite("bg_game_end.png", (W / 2, H / 2)), z=10)
        pw, ph = panel.w, panel.h
        panel.add(sprite("pic_game_record.png" if record else "pic_game_end.png", (pw / 2, ph - 30), (0.5, 1)))
        mode_label = label("经典模式" if mode == 0 else "极速模式", 40, (208, 84, 55), (pw / 2, ph - 168), (0.5, 1))
        panel.add(mode_label)
        sy = ph - 168 - mode_label.h - 38
        score_label = atlas_label(score, (pw / 2, sy), (0.5, 1))
        best_label = label(best, 28, (208, 84, 55), (pw / 2, sy - score_label.h - 52), (0.5, 1))
        panel.add(best_label)
        suffix = "_2" if connected else ""
        panel.add(sprite(f"btn_replay{suffix}_normal.png", (pw - 175, 123), scale=0.8))
        panel.add(sprite(f"btn_home{suffix}_normal.png", (175, 123), scale=0.8))
        if record:
            x, y = 1 + (frame - 1) % 4 * 262, 1 + (frame - 1) // 4 * 152
            panel.add(sprite("highscore.png", (pw / 2, ph - 44), (0.5, 0), rect=(x, y, 260, 150)))
            layer.add(sprite("pic_guang.png", (W / 2, (H + ph) / 2 - 74), rotation=10), z=9)
        if lost:
            panel.add(sprite("pic_gameover.png", (pw / 2, ph), (0.5, 1)))
            panel.add(sprite("pic_gameover_wenzi.png", (pw / 2, sy), (0.5, 1)))
        else:
            panel.add(score_label)
        return layer
    return build


def mock_game(scr, tag):
    render(game_scene(scr, sample_rows(), 60, 60, 62), scr, f"/tmp/viduv_mock_game_{tag}.png")
    # same key twice in a row: the lit key with the marker's upper half
    render(game_scene(scr, sample_rows(), 60, 61, 61, status="1/15"), scr,
           f"/tmp/viduv_mock_game_samekey_{tag}.png")
    render(game_scene(scr, sample_rows(), 60, 61, 62, status="1/15", board_shift=130,
                      result=result_layer(0, "1/15", "最佳: 1:15", record=True, frame=3)), scr,
           f"/tmp/viduv_mock_result_record_{tag}.png")
    render(game_scene(scr, lost_rows(), 60, 62, 64, status="1.200",
                      result=result_layer(2, "1.200", "最佳: 3,400", lost=True, connected=True)), scr,
           f"/tmp/viduv_mock_result_lost_{tag}.png")
    render(game_scene(scr, lost_rows(), 60, 62, 64, status="0/07"), scr, f"/tmp/viduv_mock_game_lost_{tag}.png")


# ---------------------------------------------------------------- the home scene

TITLES = ["小星星", "两只老虎", "玛丽有只小羔羊", "粉刷匠", "洋娃娃与小熊跳舞", "康定情歌", "雪绒花", "新年好",
          "上学歌", "数鸭子", "小兔子乖乖", "生日歌"]


def home_scene(scr, popup=False, review=False, notices=True, pressed_row=None):
    vw, vh, ox, oy = scr.vw, scr.vh, scr.ox, scr.oy
    root = Node(scr.design[0], scr.design[1], layer=True)
    bg = picture("pic_home_background.png")
    root.add(sprite("pic_home_background.png", (ox + 0.5 * vw, oy + 0.5 * vh),
                    scale=max(vw / bg.get_width(), vh / bg.get_height())), z=1)
    t = picture("pic_home_title_0.png")
    ts = vw / t.get_width()
    root.add(sprite("pic_home_title_0.png", (ox, oy + vh), (0, 1), ts), z=30)
    b = picture("pic_home_dibu_0.png")
    bs = vw / b.get_width()
    root.add(sprite("pic_home_dibu_0.png", (ox, oy), (0, 0), bs), z=40)
    list_y = oy + (b.get_height() - 32) * bs
    list_h = vh - (b.get_height() - 32) * bs - ts * (t.get_height() - 66)
    table = Node(vw, list_h, pos=(ox, list_y), anchor=(0, 0))
    y = list_h
    for i, title in enumerate(TITLES):
        h = 173 if i == 0 else 149
        y -= h
        if y + h < 0:
            break
        cell = Node(vw, h, pos=(0, y), anchor=(0, 0))
        name = "btn_cell_song_pressed.png" if i == pressed_row else "btn_cell_song_normal.png"
        cell.add(nine_slice(name, (vw - 22, 149), (149, 72, 3, 4), (0, 0, 298, 149), pos=(0.5 * vw, 75)), z=1)
        cell.add(label(title, 36, (177, 76, 0), ((vw - 86) * 0.5 + 75, 75)), z=50)
        table.add(cell)
    clipper = Node(scr.design[0], scr.design[1], layer=True)
    clipper.stencil = Node(vw, list_h, pos=(ox, list_y), anchor=(0, 0),
                           paint=lambda ctx, n: (ctx.rectangle(0, 0, n.w, n.h), ctx.set_source_rgb(1, 1, 1),
                                                 ctx.fill()))
    clipper.add(table)
    root.add(clipper, z=10)
    by = oy + 0.349 * b.get_height() * bs
    help_x = ox + (0.5 if review else 0.25) * vw
    root.add(sprite("btn_game_help_normal.png", (help_x, by), scale=bs), z=200)
    if not review:
        root.add(sprite("btn_game_pianoinfo_normal.png", (ox + 0.6 * vw, by), scale=bs), z=200)
        root.add(sprite("btn_play_discon.png", (ox + vw - 12, oy + vh - 62), (1, 1)), z=200)
        if notices:
            nb = sprite("btn_tongzhi_rukou.png", (ox + vw, oy), (1, 0))
            badge = nb.add(sprite("pic_tongzhi_shu.png", (nb.w - 17, nb.h - 17), (1, 1)))
            badge.add(label("1", 28, (255, 255, 255), (badge.w / 2, badge.h / 2)))
            root.add(nb, z=200)
    if popup:
        p = sprite("pic_model_background.png", (ox + 0.5 * vw, oy + vh - 160 * ts), (0.5, 1), ts)
        p.add(sprite("btn_game_classic_normal.png", (0.28 * p.w, 0.5 * p.h)))
        p.add(sprite("btn_game_speed_normal.png", (0.72 * p.w, 0.5 * p.h)))
        root.add(p, z=20)
    return root


def help_layer(scr, page=0, review=False):
    vw, vh = scr.vw, scr.vh
    layer = Node(scr.design[0], scr.design[1], pos=(scr.ox, scr.oy), layer=True)
    layer.anchor = (0, 0)
    board = sprite("pic_gamehelp_background.png", (vw * 0.5, vh * 0.5))
    s = vw / board.w
    if board.h * s > vh:
        s = vh / board.h
    board.scale = (s, s)
    bw, bh = board.w, board.h
    pages = Node(430, 660, pos=((bw - 430) * 0.5, (bh - 660) * 0.5), anchor=(0, 0))
    for i in range(1 if review else 2):
        pg = sprite(f"pic_shuoming_{i + 1}.png", (215, 360))
        pg.visible = i == page
        pages.add(pg, z=100)
    board.add(pages, z=2000)
    board.add(sprite("btn_closed_normal.png", (bw - 31, bh - 11), (1, 1)))
    left = "noav" if review or page == 0 else "normal"
    right = "noav" if review or page == 1 else "normal"
    board.add(sprite(f"btn_gamehelp_left_{left}.png", (48, bh * 0.5)))
    board.add(sprite(f"btn_gamehelp_right_{right}.png", (bw - 48, bh * 0.5)))
    if not review:
        for j in range(2):
            board.add(sprite("pic_game_help_select.png", (bw * 0.5 - (0.5 - j) * 44, 160)))
        board.add(sprite("pic_game_help_normal.png", (bw * 0.5 - (0.5 - page) * 44, 160)))
    layer.add(board, z=10)
    return layer


def tips_dialog(scr, buttons=("确定",)):
    W, H = scr.design
    cx, cy = scr.ox + scr.vw / 2, scr.oy + scr.vh / 2
    layer = Node(W, H, layer=True)
    veil = picture("bg_translucent_ipad.png")
    layer.add(sprite("bg_translucent_ipad.png", (cx, cy), scale=(W / veil.get_width(), H / veil.get_height())))
    if not buttons:
        lab = label("已断开钢琴", 21, (255, 255, 255), (cx, cy))
        layer.add(nine_slice("btn_5_ipad.png", (lab.w + 20, lab.h + 8), pos=(cx, cy)))
        layer.add(lab)
        return layer
    PW, PH, B = 313, 210, 44
    panel = layer.add(nine_slice("bg_course_ipad.png", (PW, PH), (20, 20, 6, 6), (0, 0, 46, 62), pos=(cx, cy)))
    panel.add(label("提示", 24, (0, 0, 0), (0.5 * PW, PH - 0.5 * B)))
    panel.add(label("设备不支持蓝牙4.0", 21, (0, 0, 0), (0.5 * PW, (PH) / 2)))
    line = (203, 207, 211)
    panel.add(Node(PW, 1, pos=(0, B + 1), anchor=(0, 0),
                   paint=lambda ctx, n: (ctx.rectangle(0, 0, PW, 1), ctx.set_source_rgb(*[c / 255 for c in line]),
                                         ctx.fill())))
    if len(buttons) == 2:
        panel.add(Node(1, B, pos=(0.5 * PW, 1), anchor=(0, 0),
                       paint=lambda ctx, n: (ctx.rectangle(0, 0, 1, B), ctx.set_source_rgb(*[c / 255 for c in line]),
                                             ctx.fill())))
    for i, words in enumerate(buttons):
        x = 0.5 * PW if len(buttons) == 1 else PW * (0.25 + 0.5 * i)
        panel.add(label(words, 21, (251, 136, 0), (x, 0.5 * B)))
    return layer


def notice_board(scr, n=3):
    W0, H0 = scr.design
    vw, vh, ox, oy = scr.vw, scr.vh, scr.ox, scr.oy
    layer = Node(W0, H0, layer=True)
    veil = picture("bg_translucent_ipad.png")
    layer.add(sprite("bg_translucent_ipad.png", (ox + vw / 2, oy + vh / 2),
                     scale=(vw / veil.get_width(), vh / veil.get_height())))
    W, H = 600, 448
    panel = layer.add(nine_slice("bg_result_ipad.png", (W, H), pos=(ox + vw / 2, oy + vh / 2)))
    panel.add(label("通知", 28, (59, 59, 59), (0.5 * W, H - 33)))
    clip = Node(W, H, anchor=(0, 0))
    clip.stencil = sprite("pic_tongzhi_moren.png", (0, 0), (0, 0), (W / 600, H / 280))
    clip.add(sprite("pic_tongzhi_moren.png", (0.5 * W, H - 60), (0.5, 1)))
    panel.add(clip, z=60)
    dw = picture("pic_tongzhi_dian2.png").get_width()
    for i in range(n):
        panel.add(sprite("pic_tongzhi_dian2.png", (0.5 * W + (2 * i - n + 1) * dw, 118)))
    panel.add(sprite("pic_tongzhi_dian1.png", (0.5 * W + (1 - n) * dw, 118)))
    panel.add(sprite("btn_guanbi_normal.png", (W - 33, H - 33)))
    panel.add(nine_slice("btn_tongzhi_buy_normal.png", (150, 50), (8, 8, 2, 2), (0, 0, 18, 18), pos=(0.5 * W, 60)))
    panel.add(label("去看看", 24, (255, 255, 255), (0.5 * W, 60)))
    return layer


def mock_home(scr, tag):
    render(home_scene(scr, pressed_row=2), scr, f"/tmp/viduv_mock_home_{tag}.png")
    render(home_scene(scr, popup=True), scr, f"/tmp/viduv_mock_home_popup_{tag}.png")
    for page in (0, 1):
        root = home_scene(scr)
        root.add(help_layer(scr, page), z=500)
        render(root, scr, f"/tmp/viduv_mock_help{page + 1}_{tag}.png")
    root = home_scene(scr, review=True)
    root.add(help_layer(scr, 0, review=True), z=500)
    render(root, scr, f"/tmp/viduv_mock_help_review_{tag}.png")
    root = home_scene(scr)
    root.add(tips_dialog(scr), z=4000)
    render(root, scr, f"/tmp/viduv_mock_tips_{tag}.png")
    root = home_scene(scr)
    root.add(tips_dialog(scr, ()), z=4000)
    render(root, scr, f"/tmp/viduv_mock_toast_{tag}.png")
    root = home_scene(scr)
    root.add(notice_board(scr), z=5000)
    render(root, scr, f"/tmp/viduv_mock_notice_{tag}.png")


def splash(scr, tag):
    """The loading scene: the picture keeps its width and is stretched to the
    window's height."""
    W, H = scr.design
    img = picture("default_andriod.png")
    root = Node(W, H, layer=True)
    root.add(sprite("default_andriod.png", (W / 2, H / 2), scale=(1, H / img.get_height())))
    render(root, scr, f"/tmp/viduv_mock_loading_{tag}.png")


def main():
    sizes = sys.argv[1:] or ["768x1024", "1080x1920", "2048x1536"]
    for size in sizes:
        fw, fh = (int(v) for v in size.split("x"))
        scr = Screen(fw, fh)
        tag = f"{int(round(scr.vw))}x{int(round(scr.vh))}"
        mock_game(scr, tag)
        mock_home(scr, tag)
        splash(scr, tag)


if __name__ == "__main__":
    main()
