"""Finds the game's message box on a screenshot and reads its text by shape.

    message_box.py SHOT.png TEXT FONT SIZE

The box is a white sheet over a light grey strip (240, 240, 240) that holds
the OK button. The dark pixels on the sheet are compared with TEXT rendered
by PIL in FONT at SIZE pixels: the same size (within 3 %, at least two
pixels), and nearly all ink of each near ink of the other: within a pixel
up or down and three across, since SDL_ttf and PIL kern and round glyph
positions each their own way, which moves glyphs along a line of text.
Prints the measures; exits 0 when the box shows TEXT legibly, 1 when there
is a box with other text, 2 when there is no box."""
import sys

from PIL import Image, ImageDraw, ImageFont

MIN_MATCH = 0.95


def ink_mask(img, box):
    """Set of (x, y) of the pixels darker than mid-grey in box, relative to
    the top-left of their bounding box, and the box's width and height."""
    x1, y1, x2, y2 = box
    px = img.load()
    points = [(x, y) for y in range(y1, y2) for x in range(x1, x2) if sum(px[x, y][:3]) < 384]
    if not points:
        return set(), 0, 0
    left = min(x for x, _ in points)
    top = min(y for _, y in points)
    right = max(x for x, _ in points)
    bottom = max(y for _, y in points)
    return {(x - left, y - top) for x, y in points}, right - left + 1, bottom - top + 1


def grown(points):
    """The points and those near them."""
    return {(x + dx, y + dy) for x, y in points for dx in range(-3, 4) for dy in (-1, 0, 1)}


def find_box(img):
    """(left, sheet_top, right, strip_top) of the box, or None."""
    px = img.load()
    rows = []
    for y in range(img.height):
        run = [x for x in range(img.width) if px[x, y][:3] == (240, 240, 240)]
        if len(run) >= 100:
            rows.append((y, run[0], run[-1]))
    if not rows:
        return None
    strip_top, left, right = rows[0]
    # The sheet: white rows above the strip, inside the frame.
    x = left + 3
    top = strip_top
    while top > 0 and px[x, top - 1][:3] == (255, 255, 255):
        top -= 1
    if strip_top - top < 10:
        return None
    return left, top, right + 1, strip_top


def main():
    shot, text, font, size = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    img = Image.open(shot).convert("RGB")
    box = find_box(img)
    if box is None:
        print("box=0")
        sys.exit(2)
    seen, w, h = ink_mask(img, box)

    # Shaped with kerning, as SDL_ttf shapes it (HarfBuzz).
    face = ImageFont.truetype(font, size, layout_engine=ImageFont.Layout.RAQM)
    ref = Image.new("RGB", (size * (len(text) + 2), size * 3), (255, 255, 255))
    ImageDraw.Draw(ref).text((size, size), text, font=face, fill=(0, 0, 0))
    want, rw, rh = ink_mask(ref, (0, 0, ref.width, ref.height))

    near_want, near_seen = grown(want), grown(seen)
    shown = len(seen & near_want) / max(1, len(seen))
    found = len(want & near_seen) / max(1, len(want))
    print(f"box={box} ink={w}x{h} expected={rw}x{rh} shown={shown:.2f} found={found:.2f}")
    slack = max(2, rw * 3 // 100)
    ok = abs(w - rw) <= slack and abs(h - rh) <= 2 and min(shown, found) >= MIN_MATCH
    sys.exit(0 if ok else 1)


main()
