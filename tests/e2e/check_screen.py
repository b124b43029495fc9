"""Counts the pixels of one colour in a region of a screenshot.

    check_screen.py SHOT.png X1 Y1 X2 Y2 RRGGBB [TOLERANCE]

prints how many pixels with x1 <= x < x2 and y1 <= y < y2 lie within TOLERANCE
(per channel, default 8) of the colour."""
import sys

from PIL import Image


def main():
    path = sys.argv[1]
    x1, y1, x2, y2 = (int(v) for v in sys.argv[2:6])
    colour = int(sys.argv[6], 16)
    tol = int(sys.argv[7]) if len(sys.argv) > 7 else 8
    want = ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255)
    img = Image.open(path).convert("RGB")
    px = img.load()
    n = 0
    for y in range(max(0, y1), min(img.height, y2)):
        for x in range(max(0, x1), min(img.width, x2)):
            p = px[x, y]
            if all(abs(p[i] - want[i]) <= tol for i in range(3)):
                n += 1
    print(n)


main()
