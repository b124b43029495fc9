"""What a player sees on the 640x480 game screen, as named pixel counts.

    screen.py stats SHOT.png
        prints the measures of a screenshot, one name=value per line
    screen.py check SHOT.png EXPR
        prints the measures on one line; exits 1 unless the Python expression
        EXPR over them holds, e.g. "floor > 30000 and red_hp == 4"
    screen.py serve
        watches the X screen (DISPLAY) for one request after another, each a
        line on stdin of six tab-separated fields: EXPR, TIMEOUT, SAVE.png,
        KEEP, NEVER, KEYS. It grabs the root window over and over until the Python
        expression EXPR over the measures holds, e.g. "blue_hp == 2", and
        answers "ok MEASURES" with the clock time at which it held (at=), the
        seconds and the grabs that it took (waited=, polls=) and,
        with E2E_AUDIO naming the game's sound capture, how many seconds of
        sound had been written by then (audio=); that frame is saved as
        SAVE.png when KEEP is 1. It answers "fail MEASURES" when TIMEOUT seconds pass or the
        expression NEVER (may be empty) holds first, keeping the frame as
        SAVE-timeout.png or SAVE-never.png. When KEYS is not 0 it first
        answers "ready" after one grab, for the keys to be pressed then; a
        condition that held already on that grab fails (before_keys=1).

Measures:
  red_hp, blue_hp       filled health boxes (0..4)
  red_box, blue_box     player-coloured pixels in each player's row of boxes
  outline               black pixels in both rows of boxes (eight outlines)
  red_body, blue_body   player-coloured pixels in the fighter area (y 252..421)
  red_x, blue_x         their mean x (-1 when none)
  red_w                 width of the red pixels there: 36 only for red standing idle
  air                   black (outline) pixels in y 252..299, which only a
                        fighter rising in the special reaches
  blue_any              bluish pixels in the fighter area, blue over the flame too
  flame, flame_x        flame-coloured pixels in the fighter area, their mean x
  floor                 floor-grey pixels in y 422..477
  clock                 black (text edge) pixels around the clock
  msg_yellow, msg_red, msg_black   pixels of those colours in the message band
  title                 black pixels where the title words are
  white                 white pixels on the whole screen
An expression may also count pixels itself: px(X1, Y1, X2, Y2[, RRGGBB[, TOL]])
counts those within TOL (default 8) of the colour (default black) in the box.
"""
import os
import sys
import time

from PIL import Image, ImageChops

WIDTH, HEIGHT = 640, 480
RED, BLUE = 0xFF8080, 0x8080FF
FLOOR, YELLOW, BLACK, WHITE = 0xB0B0B0, 0xFFFF00, 0x000000, 0xFFFFFF
FLAME = (0xFFA010, 0xFFE850)
AUDIO_BYTES_PER_SECOND = 44100 * 4
FIGHTERS = (0, 252, WIDTH, 422)
BAND = (0, 200, WIDTH, 250)


def mask(img, box, colour, tol=8):
    """A greyscale image, 255 where the pixel in box lies within tol of colour
    on every channel, 0 elsewhere."""
    want = ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255)
    out = None
    for band, w in zip(img.crop(box).split(), want):
        m = band.point([255 if abs(v - w) <= tol else 0 for v in range(256)])
        out = m if out is None else ImageChops.multiply(out, m)
    return out


def count(img, box, colour, tol=8):
    hist = mask(img, box, colour, tol).histogram()
    return hist[255]


def mean_x(img, box, colour):
    return mean_x_any(img, box, (colour,), 8)


def count_bluish(img, box):
    # Blue shows through the flame only as a tint, so blue over the flame is
    # told by its blue channel standing well above its red one.
    r, _, b = img.crop(box).split()
    diff = ImageChops.subtract(b, r)
    return diff.point([255 if v >= 64 else 0 for v in range(256)]).histogram()[255]


def mean_x_any(img, box, colours, tol):
    sums = [0.0, 0.0]
    for c in colours:
        m = mask(img, box, c, tol)
        cols = m.resize((m.width, 1), Image.BOX).getdata()
        sums[0] += sum(cols)
        sums[1] += sum(i * v for i, v in enumerate(cols))
    return -1 if sums[0] == 0 else round(box[0] + sums[1] / sums[0] + 0.5)


def width(img, box, colour):
    found = mask(img, box, colour).getbbox()
    return 0 if found is None else found[2] - found[0]


def boxes_filled(img, colour, lefts):
    # A box counts as filled when nearly all of its inside has the colour.
    inside = 46 * 26
    return sum(1 for x in lefts if count(img, (x + 1, 12, x + 47, 38), colour) > inside * 0.9)


class Measures(dict):
    """The measures of one frame, each worked out when first asked for, so
    that a watch only pays for the ones its condition reads."""

    RED_LEFTS = [21 + 50 * i for i in range(4)]
    BLUE_LEFTS = [571 - 50 * i for i in range(4)]
    WAYS = {
        "red_hp": lambda i: boxes_filled(i, RED, Measures.RED_LEFTS),
        "blue_hp": lambda i: boxes_filled(i, BLUE, Measures.BLUE_LEFTS),
        "red_box": lambda i: count(i, (21, 11, 219, 39), RED),
        "blue_box": lambda i: count(i, (421, 11, 619, 39), BLUE),
        "outline": lambda i: count(i, (21, 11, 219, 39), BLACK) + count(i, (421, 11, 619, 39), BLACK),
        "red_body": lambda i: count(i, FIGHTERS, RED),
        "blue_body": lambda i: count(i, FIGHTERS, BLUE),
        "red_x": lambda i: mean_x(i, FIGHTERS, RED),
        "blue_x": lambda i: mean_x(i, FIGHTERS, BLUE),
        "red_w": lambda i: width(i, FIGHTERS, RED),
        "air": lambda i: count(i, (0, 252, WIDTH, 300), BLACK),
        "blue_any": lambda i: count_bluish(i, FIGHTERS),
        "flame": lambda i: sum(count(i, FIGHTERS, c, 24) for c in FLAME),
        "flame_x": lambda i: mean_x_any(i, FIGHTERS, FLAME, 24),
        "floor": lambda i: count(i, (0, 422, WIDTH, 478), FLOOR),
        "clock": lambda i: count(i, (270, 5, 380, 60), BLACK),
        "msg_yellow": lambda i: count(i, BAND, YELLOW),
        "msg_red": lambda i: count(i, BAND, RED),
        "msg_black": lambda i: count(i, BAND, BLACK),
        "title": lambda i: count(i, (140, 140, 460, 300), BLACK, 40),
        "white": lambda i: count(i, (0, 0, WIDTH, HEIGHT), WHITE, 0),
    }

    def __init__(self, img):
        super().__init__()
        self.img = img.convert("RGB")

    def __missing__(self, name):
        if name not in self.WAYS:
            raise KeyError(name)
        self[name] = self.WAYS[name](self.img)
        return self[name]

    def all(self):
        return {name: self[name] for name in self.WAYS}


def holds(code, m):
    def px(x1, y1, x2, y2, colour=BLACK, tol=8):
        return count(m.img, (x1, y1, x2, y2), colour, tol)

    return eval(code, {"px": px}, m)


def line(m, extra=""):
    return " ".join(f"{k}={v}" for k, v in m.all().items()) + extra


def grab(root):
    from Xlib import X
    raw = root.get_image(0, 0, WIDTH, HEIGHT, X.ZPixmap, 0xFFFFFFFF)
    return Image.frombytes("RGB", (WIDTH, HEIGHT), raw.data, "raw", "BGRX")


def watch(root, request, say):
    """One watch: grabs frames until the condition holds (ok), the never
    condition holds or the time is up (fail). With keys it says "ready" after
    the first grab, when they are to be pressed; a condition that held on
    that grab, before them, cannot be their outcome and fails."""
    expr, timeout, save, keep, never, keys = request.split("\t")
    code = compile(expr, "<condition>", "eval")
    never = compile(never or "False", "<never>", "eval")
    audio = os.environ.get("E2E_AUDIO")
    start = time.time()
    first = keys != "0"
    polls = 0
    while True:
        img = grab(root)
        polls += 1
        at = time.time()
        written = os.stat(audio).st_size / AUDIO_BYTES_PER_SECOND if audio else -1
        m = Measures(img)
        done = holds(code, m)
        extra = f" at={at:.3f} waited={at - start:.3f} polls={polls} audio={written:.3f}"
        if first:
            first = False
            if done:
                say("fail " + line(m, extra + " before_keys=1"))
                return
            say("ready")
        if holds(never, m):
            img.save(save[:-4] + "-never.png")
            say("fail " + line(m, extra + " never=1"))
            return
        if done:
            say("ok " + line(m, extra))
            if keep == "1":
                img.save(save)
            return
        if at - start > float(timeout):
            img.save(save[:-4] + "-timeout.png")
            say("fail " + line(m, extra + " timeout=1"))
            return
        time.sleep(0.015)  # room for the game and the keys at the X server


def serve():
    from Xlib import display
    root = display.Display().screen().root

    def say(text):
        print(text, flush=True)

    for request in sys.stdin:
        watch(root, request.rstrip("\n"), say)
    return 0


def main():
    if sys.argv[1] == "stats":
        for k, v in Measures(Image.open(sys.argv[2])).all().items():
            print(f"{k}={v}")
        return 0
    if sys.argv[1] == "check":
        m = Measures(Image.open(sys.argv[2]))
        print(line(m))
        return 0 if holds(sys.argv[3], m) else 1
    if sys.argv[1] == "serve":
        return serve()
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main())
