#!/usr/bin/python3
"""Writes assets/res/GameScene/character/rat_star.plist: the burst of small
stars shown where a mouse tile is played.

The emitter (gravity type) throws about 24 stars outwards in every direction
within 0.1 s; they spin, shrink, turn from pale to deep yellow, fade out and
drop slightly. The last star is gone about 0.75 s after the start, so the
system finishes by itself well within a second. The star picture (64 x 64,
white-yellow with a soft edge) is drawn here with cairo and embedded as base64
of a gzip-compressed PNG; "textureFileName" only names it for the texture
cache. The output is the same on every run.

usage: make_rat_star.py [OUT.plist]
"""
import base64
import gzip
import io
import math
import os
import sys

import cairo

SIZE = 64


def star_png():
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
    cr = cairo.Context(surface)
    c = SIZE / 2.0
    outer, inner = SIZE * 0.46, SIZE * 0.2
    # A soft glow behind the star, then the star with rounded joins.
    glow = cairo.RadialGradient(c, c, 0, c, c, SIZE / 2.0)
    glow.add_color_stop_rgba(0.0, 1, 1, 0.85, 0.55)
    glow.add_color_stop_rgba(1.0, 1, 1, 0.85, 0.0)
    cr.set_source(glow)
    cr.paint()
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        (cr.move_to if i == 0 else cr.line_to)(c + r * math.cos(a), c + r * math.sin(a))
    cr.close_path()
    fill = cairo.RadialGradient(c, c, 0, c, c, outer)
    fill.add_color_stop_rgba(0.0, 1, 1, 1, 1)
    fill.add_color_stop_rgba(1.0, 1, 0.95, 0.7, 1)
    cr.set_source(fill)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.fill_preserve()
    cr.set_source_rgba(1, 1, 1, 0.9)
    cr.set_line_width(2.0)
    cr.stroke()
    out = io.BytesIO()
    surface.write_to_png(out)
    return out.getvalue()


# Key, type, value; in the order written. Sizes and distances in points,
# times in seconds, angles in degrees (90 = up), colours 0 to 1.
EMITTER = [
    ("configName", "string", "rat_star"),
    ("emitterType", "real", 0),               # 0 = gravity, 1 = radius
    ("duration", "real", 0.1),                # emits for 0.1 s, then stops
    ("maxParticles", "real", 24),
    ("emissionRate", "real", 240),            # 24 stars within the 0.1 s
    ("particleLifespan", "real", 0.5),
    ("particleLifespanVariance", "real", 0.15),
    ("angle", "real", 90),
    ("angleVariance", "real", 180),
    ("speed", "real", 260),
    ("speedVariance", "real", 80),
    ("gravityx", "real", 0),
    ("gravityy", "real", -400),
    ("radialAcceleration", "real", -150),
    ("radialAccelVariance", "real", 0),
    ("tangentialAcceleration", "real", 0),
    ("tangentialAccelVariance", "real", 60),
    ("sourcePositionx", "real", 0),
    ("sourcePositiony", "real", 0),
    ("sourcePositionVariancex", "real", 12),
    ("sourcePositionVariancey", "real", 12),
    ("positionType", "integer", 1),           # relative to the parent
    ("startColorRed", "real", 1.0),
    ("startColorGreen", "real", 0.95),
    ("startColorBlue", "real", 0.55),
    ("startColorAlpha", "real", 1.0),
    ("startColorVarianceRed", "real", 0),
    ("startColorVarianceGreen", "real", 0.05),
    ("startColorVarianceBlue", "real", 0.2),
    ("startColorVarianceAlpha", "real", 0),
    ("finishColorRed", "real", 1.0),
    ("finishColorGreen", "real", 0.7),
    ("finishColorBlue", "real", 0.2),
    ("finishColorAlpha", "real", 0.0),
    ("finishColorVarianceRed", "real", 0),
    ("finishColorVarianceGreen", "real", 0.1),
    ("finishColorVarianceBlue", "real", 0.1),
    ("finishColorVarianceAlpha", "real", 0),
    ("startParticleSize", "real", 38),
    ("startParticleSizeVariance", "real", 12),
    ("finishParticleSize", "real", 10),
    ("finishParticleSizeVariance", "real", 6),
    ("rotationStart", "real", 0),
    ("rotationStartVariance", "real", 180),
    ("rotationEnd", "real", 0),
    ("rotationEndVariance", "real", 360),
    # Radius mode (emitterType 1) is not used; kept at zero for completeness.
    ("maxRadius", "real", 0),
    ("maxRadiusVariance", "real", 0),
    ("minRadius", "real", 0),
    ("minRadiusVariance", "real", 0),
    ("rotatePerSecond", "real", 0),
    ("rotatePerSecondVariance", "real", 0),
    ("blendFuncSource", "integer", 770),      # GL_SRC_ALPHA
    ("blendFuncDestination", "integer", 1),   # GL_ONE: additive glow
    ("textureFileName", "string", "rat_star.png"),
]


def plist(entries):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>']
    for key, kind, value in entries:
        if kind == "real":
            text = repr(float(value))
        elif kind == "integer":
            text = str(int(value))
        else:
            text = value
        lines.append("\t<key>%s</key>" % key)
        lines.append("\t<%s>%s</%s>" % (kind, text, kind))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        root, "assets", "res", "GameScene", "character", "rat_star.plist")
    texture = base64.b64encode(gzip.compress(star_png(), compresslevel=9, mtime=0)).decode("ascii")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(plist(EMITTER + [("textureImageData", "string", texture)]))
    print("wrote %s (texture %d bytes of base64)" % (path, len(texture)))


if __name__ == "__main__":
    main()
