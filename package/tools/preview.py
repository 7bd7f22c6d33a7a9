#!/usr/bin/python3
"""Contact sheet of package pictures, for looking at them in one go.

    /usr/bin/python3 package/tools/preview.py OUT.png [PATH-FILTER] [--root DIR]

Pictures are drawn over a checkerboard (so transparency shows), each with its
path underneath, at most 360 points wide.
"""

import argparse
import os

from PIL import Image, ImageDraw, ImageFont

PACKAGE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def checker(w, h, s=12):
    im = Image.new("RGB", (w, h), (200, 200, 200))
    d = ImageDraw.Draw(im)
    for y in range(0, h, s):
        for x in range(0, w, s):
            if (x // s + y // s) % 2:
                d.rectangle((x, y, x + s - 1, y + s - 1), fill=(160, 160, 160))
    return im


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("filter", nargs="?", default="")
    p.add_argument("--root", default=PACKAGE)
    p.add_argument("--width", type=int, default=360)
    args = p.parse_args()
    paths = []
    for base, _, files in os.walk(args.root):
        for f in files:
            if f.endswith(".webp"):
                rel = os.path.relpath(os.path.join(base, f), args.root)
                if args.filter in rel:
                    paths.append(rel)
    paths.sort()
    cell_w = args.width
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11)
    tiles = []
    for rel in paths:
        im = Image.open(os.path.join(args.root, rel)).convert("RGBA")
        size = im.size
        k = min(1.0, cell_w / im.width)
        im = im.resize((max(1, int(im.width * k)), max(1, int(im.height * k))), Image.LANCZOS)
        tile = checker(cell_w, im.height + 18)
        tile.paste(im, ((cell_w - im.width) // 2, 0), im)
        d = ImageDraw.Draw(tile)
        d.rectangle((0, im.height, cell_w, im.height + 18), fill=(40, 40, 40))
        d.text((4, im.height + 3), "%s %dx%d" % ((rel,) + size), font=font, fill=(255, 255, 255))
        tiles.append(tile)
    cols = max(1, min(4, len(tiles)))
    rows = [tiles[i:i + cols] for i in range(0, len(tiles), cols)]
    height = sum(max(t.height for t in r) + 6 for r in rows)
    sheet = Image.new("RGB", (cols * (cell_w + 6), max(1, height)), (30, 30, 30))
    y = 0
    for r in rows:
        for i, t in enumerate(r):
            sheet.paste(t, (i * (cell_w + 6), y))
        y += max(t.height for t in r) + 6
    sheet.save(args.out)
    print("preview: %d pictures -> %s" % (len(tiles), args.out))


if __name__ == "__main__":
    main()
