"""Where the game's picture lies on a screenshot of the whole screen, and
whether it was scaled with sharp pixels.

    picture_fit.py SHOT.png

prints one line of name=value: the picture's box x0 y0 x1 y1 (the light
pixels' bounding box: the title screen is white to its edges), stray (pixels
outside that box that are not black: the bars must be), grey (pixels inside
it that are neither black nor white: a smoothed edge, as scaling that blends
pixels leaves) and the dark pixels inside it: dark and their box wx0 wy0 wx1
wy1 (the title's outlines; -1 when none)."""
import sys

from PIL import Image, ImageChops


def box_of(mask):
    return mask.getbbox() or (-1, -1, -1, -1)


def main():
    img = Image.open(sys.argv[1]).convert("L")
    light = img.point([255 if v >= 216 else 0 for v in range(256)])
    dark = img.point([255 if v <= 40 else 0 for v in range(256)])
    x0, y0, x1, y1 = box_of(light)
    not_black = img.point([255 if v > 40 else 0 for v in range(256)])
    inside = not_black.histogram()[255]
    if x0 >= 0:
        inside = not_black.crop((x0, y0, x1, y1)).histogram()[255]
    stray = not_black.histogram()[255] - inside
    grey, dark_n, words = 0, 0, (-1, -1, -1, -1)
    if x0 >= 0:
        pic = (x0, y0, x1, y1)
        middle = ImageChops.lighter(light, dark).crop(pic).point(lambda v: 255 - v)
        grey = middle.histogram()[255]
        inner = dark.crop(pic)
        dark_n = inner.histogram()[255]
        b = inner.getbbox()
        if b is not None:
            words = (b[0] + x0, b[1] + y0, b[2] + x0, b[3] + y0)
    print(f"x0={x0} y0={y0} x1={x1} y1={y1} stray={stray} grey={grey} dark={dark_n} "
          f"wx0={words[0]} wy0={words[1]} wx1={words[2]} wy1={words[3]}")


main()
