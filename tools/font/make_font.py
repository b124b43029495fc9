#!/usr/bin/python3
"""Builds the game's pixel font, assets/font/FAMania/FAMania2.6.TTF, from the
glyph grids below, and a sample sheet, docs/font.png.

Every grid cell is one square of the design grid. The em is 10 grid units:
8 above the baseline, 2 below, capitals 7 tall. The game opens the font so
that ascent + descent is its pixel size, so a grid unit is exactly 2 px at
size 20 and 4 px at size 40 and the text stays crisp without antialiasing.
A grid has 7 rows sitting on the baseline; rows beyond the 7th go below it.
Lower case letters share the capitals' outlines.
"""

import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FONT_PATH = os.path.join(ROOT, "assets", "font", "FAMania", "FAMania2.6.TTF")
DOCS_PATH = os.path.join(ROOT, "docs", "font.png")

FAMILY = "FAMania"
UNIT = 100  # font units per grid unit
ASCENT, DESCENT, CAP = 8, 2, 7  # grid units
ADVANCE = 10  # grid units: 7 wide glyphs and three of spacing, which centres the game's messages

GLYPHS = """
A
..###..
.##.##.
##...##
##...##
#######
##...##
##...##

B
######.
##...##
##...##
######.
##...##
##...##
######.

C
..####.
.##..##
##.....
##.....
##.....
.##..##
..####.

D
#####..
##..##.
##...##
##...##
##...##
##..##.
#####..

E
#######
##.....
##.....
######.
##.....
##.....
#######

F
#######
##.....
##.....
######.
##.....
##.....
##.....

G
..#####
.##....
##.....
##..###
##...##
.##..##
..#####

H
##...##
##...##
##...##
#######
##...##
##...##
##...##

I
######
..##..
..##..
..##..
..##..
..##..
######

J
....###
.....##
.....##
.....##
##...##
##...##
.#####.

K
##...##
##..##.
##.##..
####...
#####..
##.###.
##..###

L
##.....
##.....
##.....
##.....
##.....
##.....
#######

M
##...##
###.###
#######
#######
##.#.##
##...##
##...##

N
##...##
###..##
####.##
#######
##.####
##..###
##...##

O
.#####.
##...##
##...##
##...##
##...##
##...##
.#####.

P
######.
##...##
##...##
##...##
######.
##.....
##.....

Q
.#####.
##...##
##...##
##...##
##.####
##..##.
.###.##

R
######.
##...##
##...##
##..###
#####..
##.###.
##..###

S
.####..
##..##.
##.....
.#####.
.....##
##...##
.#####.

T
######
..##..
..##..
..##..
..##..
..##..
..##..

U
##...##
##...##
##...##
##...##
##...##
##...##
.#####.

V
##...##
##...##
##...##
###.###
.#####.
..###..
...#...

W
##...##
##...##
##.#.##
#######
#######
###.###
##...##

X
##...##
###.###
.#####.
..###..
.#####.
###.###
##...##

Y
##..##
##..##
##..##
.####.
..##..
..##..
..##..

Z
#######
....###
...###.
..###..
.###...
###....
#######

0
..###..
.##.##.
##...##
##...##
##...##
.##.##.
..###..

1
..##..
.###..
..##..
..##..
..##..
..##..
######

2
.#####.
##...##
.....##
...###.
.###...
##.....
#######

3
#######
....##.
...##..
..####.
.....##
##...##
.#####.

4
...###.
..####.
.##.##.
##..##.
#######
....##.
....##.

5
######.
##.....
######.
.....##
.....##
##...##
.#####.

6
..####.
.##....
##.....
######.
##...##
##...##
.#####.

7
#######
##...##
....##.
...##..
..##...
..##...
..##...

8
.#####.
##...##
##...##
.#####.
##...##
##...##
.#####.

9
.#####.
##...##
##...##
.######
.....##
....##.
.####..

space
.......

.
.......
.......
.......
.......
.......
..##...
..##...

,
.......
.......
.......
.......
.......
..##...
..##...
.##....

!
..##...
..##...
..##...
..##...
..##...
.......
..##...

?
.#####.
##...##
....##.
...##..
...##..
.......
...##..

-
.......
.......
.......
.#####.
.......
.......
.......

+
.......
..##...
..##...
######.
..##...
..##...
.......

=
.......
.......
######.
.......
######.
.......
.......

:
.......
..##...
..##...
.......
..##...
..##...
.......

;
.......
..##...
..##...
.......
..##...
..##...
.##....

'
..##...
..##...
.##....
.......
.......
.......
.......

"
##.##..
##.##..
#..#...
.......
.......
.......
.......

`
.##....
..##...
.......
.......
.......
.......
.......

/
.....##
....###
...###.
..###..
.###...
###....
##.....

\\
##.....
###....
.###...
..###..
...###.
....###
.....##

|
..##...
..##...
..##...
..##...
..##...
..##...
..##...

(
...##..
..##...
.##....
.##....
.##....
..##...
...##..

)
.##....
..##...
...##..
...##..
...##..
..##...
.##....

[
.####..
.##....
.##....
.##....
.##....
.##....
.####..

]
.####..
...##..
...##..
...##..
...##..
...##..
.####..

{
...###.
..##...
..##...
.##....
..##...
..##...
...###.

}
.###...
...##..
...##..
....##.
...##..
...##..
.###...

<
....##.
...##..
..##...
.##....
..##...
...##..
....##.

>
.##....
..##...
...##..
....##.
...##..
..##...
.##....

%
##....#
##...##
....##.
...##..
..##...
.##..##
##...##

#
.##.##.
#######
.##.##.
.##.##.
#######
.##.##.
.......

$
...#...
.######
##.#...
.#####.
...#.##
######.
...#...

&
.###...
##.##..
.###...
.###.##
##.###.
##..##.
.###.##

*
.......
##.#.##
.#####.
#######
.#####.
##.#.##
.......

@
.#####.
##...##
##.####
##.####
##.###.
##.....
.#####.

^
..##...
.####..
##..##.
.......
.......
.......
.......

_
.......
.......
.......
.......
.......
.......
.......
.......
#######

~
.......
.......
.###.##
##.###.
.......
.......
.......
"""


def parse(text):
    """{character: rows} from the grid text above."""
    glyphs = {}
    for block in text.strip("\n").split("\n\n"):
        lines = block.split("\n")
        key = lines[0]
        char = " " if key == "space" else key
        rows = lines[1:]
        assert len(char) == 1, key
        assert 1 <= len(rows) <= CAP + DESCENT, key  # top row first
        assert all(len(r) <= ADVANCE - 1 and set(r) <= {"#", "."} for r in rows), key
        glyphs[char] = rows
    return glyphs


def outline(rows):
    """Closed contours (lists of grid corners, y up from the baseline) of the
    union of the filled squares: clockwise outside, counter-clockwise round
    holes, as TrueType wants."""
    edges = {}  # start corner -> list of end corners
    filled = {(x, CAP - 1 - r) for r, row in enumerate(rows)
              for x, c in enumerate(row) if c == "#"}
    for x, y in filled:
        # Clockwise square: up the left, right along the top, down, back.
        for a, b, neighbour in (((x, y), (x, y + 1), (x - 1, y)),
                                ((x, y + 1), (x + 1, y + 1), (x, y + 1)),
                                ((x + 1, y + 1), (x + 1, y), (x + 1, y)),
                                ((x + 1, y), (x, y), (x, y - 1))):
            if neighbour not in filled:  # shared edges cancel
                edges.setdefault(a, []).append(b)
    contours = []
    while edges:
        start = min(edges)
        contour, prev, here = [start], None, start
        while True:
            nexts = edges[here]
            if len(nexts) > 1 and prev is not None:
                # Two squares touching at a corner: turn right, so that
                # each keeps its own contour.
                dx, dy = here[0] - prev[0], here[1] - prev[1]
                right = (here[0] + dy, here[1] - dx)
                nxt = right if right in nexts else nexts[0]
            else:
                nxt = nexts[0]
            nexts.remove(nxt)
            if not nexts:
                del edges[here]
            prev, here = here, nxt
            if here == start and start not in edges:
                break
            contour.append(here)
        contours.append(simplify(contour))
    return contours


def simplify(points):
    """Drop corners that lie on a straight run."""
    out = []
    n = len(points)
    for i, p in enumerate(points):
        a, b = points[i - 1], points[(i + 1) % n]
        if (p[0] - a[0]) * (b[1] - p[1]) != (p[1] - a[1]) * (b[0] - p[0]):
            out.append(p)
    return out


def glyph_name(char):
    return "space" if char == " " else "uni%04X" % ord(char)


def draw_glyph(contours):
    pen = TTGlyphPen(None)
    for contour in contours:
        pen.moveTo((contour[0][0] * UNIT, contour[0][1] * UNIT))
        for x, y in contour[1:]:
            pen.lineTo((x * UNIT, y * UNIT))
        pen.closePath()
    return pen.glyph()


def notdef():
    box = ["#####"] + ["#...#"] * 5 + ["#####"]
    return outline(box)


def build():
    glyphs = parse(GLYPHS)
    order = [".notdef"] + [glyph_name(c) for c in sorted(glyphs)]
    cmap = {ord(c): glyph_name(c) for c in glyphs}
    for c in glyphs:
        if "A" <= c <= "Z":
            cmap[ord(c.lower())] = glyph_name(c)
    contours = {glyph_name(c): outline(rows) for c, rows in glyphs.items()}
    contours[".notdef"] = notdef()
    outlines = {name: draw_glyph(c) for name, c in contours.items()}
    lsb = {name: min((x for contour in c for x, _ in contour), default=0) * UNIT
           for name, c in contours.items()}

    fb = FontBuilder(unitsPerEm=(ASCENT + DESCENT) * UNIT, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(outlines)
    fb.setupHorizontalMetrics({name: (ADVANCE * UNIT, lsb[name]) for name in order})
    fb.setupHorizontalHeader(ascent=ASCENT * UNIT, descent=-DESCENT * UNIT, lineGap=0)
    fb.setupNameTable({
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": "FAMania-Regular 2.600",
        "fullName": FAMILY,
        "psName": "FAMania-Regular",
        "version": "Version 2.600",
    })
    fb.setupOS2(sTypoAscender=ASCENT * UNIT, sTypoDescender=-DESCENT * UNIT,
                sTypoLineGap=0, usWinAscent=ASCENT * UNIT, usWinDescent=DESCENT * UNIT,
                sxHeight=CAP * UNIT, sCapHeight=CAP * UNIT,
                usWeightClass=400, fsSelection=0x40 | 0x80,  # regular, use typo metrics
                achVendID="TALV", version=4)
    fb.setupPost(isFixedPitch=1, underlinePosition=-DESCENT * UNIT // 2,
                 underlineThickness=UNIT)
    stamp = timestampFromString("Sun Dec 14 00:00:00 2025")  # fixed: reproducible file
    fb.setupHead(fontRevision=2.6, created=stamp, modified=stamp)
    fb.font.recalcTimestamp = False  # same sources, same bytes
    return fb.font


# ------------------------------------------------------------- sample sheet

SAMPLES = ["FIGHT! 0123456789", "ROUND 1", "FINAL ROUND", "READY", "K.O.",
           "DOUBLE K.O.", "TIME UP", "RED WIN", "BLUE WIN", "DRAW", "30 -1"]


def sample_sheet(path):
    """Renders with FreeType, no antialiasing, at the game's two sizes, with
    the game's black edge round the glyphs (1 px at 20, 2 px at 40)."""
    import numpy as np
    from PIL import Image, ImageDraw, ImageFont

    def text_image(text, size, edge, colour):
        font = ImageFont.truetype(path, size)
        w = int(font.getlength(text)) + 2 * edge
        img = Image.new("L", (w, size + 2 * edge), 0)
        d = ImageDraw.Draw(img)
        d.fontmode = "1"
        d.text((edge, edge), text, fill=255, font=font)
        mask = np.asarray(img) > 0
        ring = mask.copy()
        for dy in range(-edge, edge + 1):
            for dx in range(-edge, edge + 1):
                ring |= np.roll(np.roll(mask, dy, 0), dx, 1)
        rgb = np.full(mask.shape + (3,), 255, np.uint8)
        rgb[ring] = 0
        rgb[mask] = colour
        return Image.fromarray(rgb), mask

    rows = [("FIGHT! 0123456789", 20, 1, (0xFF, 0xFF, 0x00)),
            ("FIGHT! 0123456789", 40, 2, (0xFF, 0xFF, 0x00))]
    rows += [(t, 40, 2, c) for t, c in [
        ("ROUND 1", (255, 255, 255)), ("FINAL ROUND", (0x80, 0xFF, 0x80)),
        ("K.O. READY", (255, 255, 255)), ("RED WIN", (0xFF, 0x80, 0x80)),
        ("BLUE WIN", (0x80, 0x80, 0xFF))]]
    rows.append(("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 20, 1, (255, 255, 255)))
    rows.append(("0123456789 .,!?-+=:;'\"`/\\|()[]{}<>%#$&*@^_~", 20, 1, (255, 255, 255)))
    rows.append(("TALVO BRAWL ARENA", 20, 1, (255, 255, 255)))
    rendered = [text_image(*r) for r in rows]
    width = max(img.width for img, _ in rendered) + 20
    height = sum(img.height + 8 for img, _ in rendered) + 12
    sheet = Image.new("RGB", (width, height), (255, 255, 255))
    y = 10
    for img, _ in rendered:
        sheet.paste(img, (10, y))
        y += img.height + 8
    os.makedirs(os.path.dirname(DOCS_PATH), exist_ok=True)
    sheet.save(DOCS_PATH, optimize=True)
    # Crispness: at both sizes every glyph pixel block lines up with the grid.
    for text, size, edge, _ in rows[:2]:
        font = ImageFont.truetype(path, size)
        img = Image.new("L", (int(font.getlength(text)), size), 0)
        d = ImageDraw.Draw(img)
        d.fontmode = "1"
        d.text((0, 0), text, fill=255, font=font)
        px = size // (ASCENT + DESCENT)
        m = np.asarray(img) > 0
        blocks = m[: m.shape[0] // px * px, : m.shape[1] // px * px].reshape(
            m.shape[0] // px, px, m.shape[1] // px, px)
        assert (blocks.all(axis=(1, 3)) == blocks.any(axis=(1, 3))).all(), size


def main():
    font = build()
    os.makedirs(os.path.dirname(FONT_PATH), exist_ok=True)
    font.save(FONT_PATH)
    sample_sheet(FONT_PATH)
    print("wrote %s (%d glyphs) and %s" % (FONT_PATH, len(font.getGlyphOrder()), DOCS_PATH))
    return 0


if __name__ == "__main__":
    sys.exit(main())
