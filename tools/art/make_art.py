#!/usr/bin/python3
"""Regenerates every picture of the application package under assets/.

Run with Debian's Python (it needs python3-cairo, python3-pil, python3-numpy
and the fonts of tools/install-tool-deps.sh):

    /usr/bin/python3 tools/art/make_art.py [--only SUBSTRING]

The output is deterministic: the same inputs give the same bytes.

Modules, one per family of pictures: characters (board tiles and note tips),
stage (the game scene's furniture and key strip), result (the result layer
and the new-record atlas), home (the home scene and the loading picture),
dialogs (tips dialog, toast, notice board), help_popup (the help popup);
style holds the palette, fonts, shapes and PNG encoding, icons the small
pictograms. contact_sheet.py and mock_scenes.py draw look-only sheets in /tmp.
"""

import argparse
import hashlib
import os
import sys

os.environ.setdefault("OMP_NUM_THREADS", "1")  # one thread: the palette step stays reproducible
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import style  # noqa: E402
import characters  # noqa: E402
import stage  # noqa: E402
import result  # noqa: E402
import home  # noqa: E402
import dialogs  # noqa: E402
import help_popup  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
FAMILIES = [characters, stage, result, home, dialogs, help_popup]

# Sizes that the scenes' layouts rely on: exact (w, h), or at least (w, h) for
# pictures read through a source rectangle. None leaves that side free.
EXACT, AT_LEAST = "exact", "at least"
LAYOUT = {
    "pic_number_0.png": (EXACT, 12 * 42, 58),
    "pic_play_box_background.png": (EXACT, 644, None),
    "pic_qinjianbai.png": (EXACT, 46, None),
    "btn_cell_song_normal.png": (AT_LEAST, 298, 149),
    "btn_cell_song_pressed.png": (AT_LEAST, 298, 149),
    "bg_course_ipad.png": (AT_LEAST, 46, 62),
    "tips0_bg_iphone@2x.png": (AT_LEAST, 55, 50),
    "btn_tongzhi_buy_normal.png": (AT_LEAST, 18, 18),
    "btn_tongzhi_buy_selected.png": (AT_LEAST, 18, 18),
}


def check_layout(rel, surface):
    rule = LAYOUT.get(os.path.basename(rel))
    if rule is None:
        return
    kind, w, h = rule
    got = (surface.get_width(), surface.get_height())
    for want, have in zip((w, h), got):
        if want is not None and (have != want if kind == EXACT else have < want):
            raise SystemExit(f"make_art: {rel} is {got[0]} x {got[1]}, the layout needs {kind} {w} x {h}")


def encode_checked(rel, draw):
    surface = draw()
    check_layout(rel, surface)
    return style.encode(surface)


def all_outputs():
    """(path under assets/, producer) pairs; a producer returns bytes."""
    for family in FAMILIES:
        for rel, draw in family.pictures():
            yield rel, (lambda r=rel, d=draw: encode_checked(r, d))
        for rel, produce in getattr(family, "files", lambda: [])():
            yield rel, produce


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", default="", help="regenerate only paths containing this text")
    parser.add_argument("--out", default=ASSETS, help="package root (default: assets/)")
    args = parser.parse_args()
    style.check_fonts()
    seen = {}
    total = 0
    for rel, produce in all_outputs():
        # every folder is on one search path, so a name must be unique across them
        name = os.path.basename(rel)
        if name in seen:
            raise SystemExit(f"make_art: {name} is produced twice ({seen[name]}, {rel})")
        seen[name] = rel
        if args.only not in rel:
            continue
        data = produce()
        path = os.path.join(args.out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        total += len(data)
        print(f"{len(data):8d}  {hashlib.sha256(data).hexdigest()[:12]}  {rel}")
    print(f"{total:8d}  bytes in {len(seen) if not args.only else 'the chosen'} files")


if __name__ == "__main__":
    main()
