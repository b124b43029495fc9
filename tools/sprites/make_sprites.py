#!/usr/bin/python3
"""Builds the 32 fighter sprites from the pose tables in poses.py.

    make_sprites.py                      all sprites into assets/image/, plus
                                         docs/sprites.png and docs/scenes.png
    make_sprites.py scene OUT.png P:NAME:CELL ...
                                         one arena shot, e.g.
                                         scene /tmp/a.png 1:Punch0:4 2:Tachi:5
                                         (listed in drawing order)

Each pose is drawn at half resolution (art pixels) as a skeleton with thick
limbs, outlined, then doubled with nearest-neighbour. The game draws the
sprites subtractively on white, so we design in on-screen colours and store
their complement: an opaque file pixel (r, g, b) shows as (255-r, 255-g, 255-b).
Player 2 is player 1 recoloured blue and mirrored.
"""

import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from poses import BODY, FLAMES, POSES  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
IMAGE_DIR = os.path.join(ROOT, "assets", "image")
DOCS_DIR = os.path.join(ROOT, "docs")

NAMES = ["Tachi", "Kamae", "Punch0", "Punch1", "Kick0", "Kick1",
         "Shouryu0", "Shouryu1", "Shouryu2", "Taore0", "Taore1", "Taore2",
         "Idou0", "Idou1", "Fire0", "Fire1"]

# Where the game puts each image: width, height (screen pixels), player 1's
# and player 2's x offset from cell * 60, and y. The player 2 offset is what
# makes its image the mirror of player 1's about the cell centre.
PLACE = {
    "Tachi": (120, 122, -5, -15, 300),
    "Kamae": (120, 122, -5, -15, 300),
    "Punch0": (120, 122, 5, -25, 300),
    "Punch1": (120, 122, -5, -15, 300),
    "Kick0": (120, 122, 40, -60, 300),
    "Kick1": (120, 122, -5, -15, 300),
    "Shouryu0": (110, 122, 25, -35, 260),
    "Shouryu1": (110, 122, 5, -15, 260),
    "Shouryu2": (110, 122, 15, -25, 300),
    "Taore0": (120, 122, -15, -5, 300),
    "Taore1": (120, 122, -5, -15, 300),
    "Taore2": (120, 122, -5, -15, 300),
    "Idou0": (120, 122, -5, -15, 300),
    "Idou1": (120, 122, -5, -15, 300),
    "Fire0": (110, 190, 5, -15, 232),
    "Fire1": (110, 190, -15, 5, 232),
}
FLOOR_Y = 422  # top of the floor boxes
CELL_CENTRE = 50  # screen x of a cell's centre, from cell * 60

# Colour roles, as they are to look on screen (player 1), with alpha.
(CLEAR, LINE, GI, GI_SHADE, BAND, HAIR, SKIN, SKIN_SHADE, GLOVE,
 GLOVE_SHADE, HALO, FLAME_OUT, FLAME_MID, FLAME_CORE, EMBER) = range(15)
PALETTE_P1 = {
    LINE: (0x00, 0x00, 0x00, 255),
    GI: (0xFF, 0x80, 0x80, 255),
    GI_SHADE: (0xD8, 0x5C, 0x5C, 255),
    BAND: (0x98, 0x18, 0x18, 255),
    HAIR: (0x50, 0x20, 0x20, 255),
    SKIN: (0xFF, 0xD4, 0xB0, 255),
    SKIN_SHADE: (0xE0, 0xA8, 0x88, 255),
    GLOVE: (0xE8, 0x28, 0x28, 255),
    GLOVE_SHADE: (0xB0, 0x18, 0x18, 255),
    HALO: (0xFF, 0x50, 0x00, 90),
    FLAME_OUT: (0xFF, 0x60, 0x10, 190),
    FLAME_MID: (0xFF, 0xA0, 0x10, 230),
    FLAME_CORE: (0xFF, 0xE8, 0x50, 255),
    EMBER: (0xFF, 0xC0, 0x20, 255),
}
BLUE_ROLES = (GI, GI_SHADE, BAND, HAIR, GLOVE, GLOVE_SHADE)  # red <-> blue


def palette(player):
    pal = dict(PALETTE_P1)
    if player == 2:
        for role in BLUE_ROLES:
            r, g, b, a = pal[role]
            pal[role] = (b, g, r, a)
    return pal


# ---------------------------------------------------------------- geometry

def unit(deg):
    """Direction `deg` from straight up, clockwise (+ leans forward)."""
    rad = math.radians(deg)
    return np.array([math.sin(rad), math.cos(rad)])


def solve_limb(root, target, len1, len2, bend):
    """Two-bone reach: returns (middle joint, end). Out of reach = straight."""
    root = np.asarray(root, float)
    d = np.asarray(target, float) - root
    dist = float(np.hypot(*d))
    dist = min(max(dist, abs(len1 - len2) + 0.05), len1 + len2)
    base = math.atan2(d[1], d[0])
    cos_a = (len1 * len1 + dist * dist - len2 * len2) / (2 * len1 * dist)
    a = math.acos(max(-1.0, min(1.0, cos_a)))
    mid = root + len1 * np.array([math.cos(base + bend * a), math.sin(base + bend * a)])
    end = root + dist * np.array([math.cos(base), math.sin(base)])
    return mid, end


class Grid:
    """Pixel centres of one art image in world coordinates."""

    def __init__(self, cols, rows, anchor_x, bottom_y):
        i = np.arange(cols) + 0.5 - anchor_x
        j = bottom_y + rows - np.arange(rows) - 0.5
        self.x, self.y = np.meshgrid(i, j)
        self.shape = (rows, cols)

    def capsule(self, a, b, r0, r1=None):
        """Segment a-b thickened to radius r0 at a, r1 at b."""
        r1 = r0 if r1 is None else r1
        a = np.asarray(a, float)
        b = np.asarray(b, float)
        ab = b - a
        ll = float(ab @ ab) or 1e-9
        t = np.clip(((self.x - a[0]) * ab[0] + (self.y - a[1]) * ab[1]) / ll, 0, 1)
        dx = self.x - (a[0] + t * ab[0])
        dy = self.y - (a[1] + t * ab[1])
        return dx * dx + dy * dy <= (r0 + (r1 - r0) * t) ** 2

    def disc(self, c, r):
        return (self.x - c[0]) ** 2 + (self.y - c[1]) ** 2 <= r * r

    def along(self, a, b):
        """0 at a, 1 at b, for every pixel (unclamped)."""
        ab = np.asarray(b, float) - np.asarray(a, float)
        return ((self.x - a[0]) * ab[0] + (self.y - a[1]) * ab[1]) / float(ab @ ab)


def grow(mask):
    """Mask grown by one pixel to its four neighbours."""
    out = mask.copy()
    out[1:, :] |= mask[:-1, :]
    out[:-1, :] |= mask[1:, :]
    out[:, 1:] |= mask[:, :-1]
    out[:, :-1] |= mask[:, 1:]
    return out


# ---------------------------------------------------------------- figure

def skeleton(p):
    """Joint positions of a pose."""
    B = BODY
    hip = np.array(p["hip"], float)
    up = unit(p["lean"])
    neck = hip + up * B["torso"]
    shoulder = hip + up * (B["torso"] - 3.0)
    head_dir = p["lean"] + p["tilt"]
    head = neck + unit(head_dir) * (B["neck"] + B["head_r"])
    j = dict(hip=hip, neck=neck, head=head, head_dir=head_dir, up=up)
    for side in ("back", "front"):
        j[side + "_shoulder"] = shoulder + (np.array([-1.2, 0]) if side == "back" else 0)
        j[side + "_elbow"], j[side + "_fist"] = solve_limb(
            j[side + "_shoulder"], p[side + "_fist"], B["upper_arm"], B["forearm"],
            p[side + "_elbow"])
        j[side + "_knee"], j[side + "_ankle"] = solve_limb(
            hip, p[side + "_ankle"], B["thigh"], B["shin"], p[side + "_knee"])
        toe = math.radians(p[side + "_toe"])
        j[side + "_toe"] = j[side + "_ankle"] + B["foot"] * np.array([math.cos(toe), math.sin(toe)])
    return j


def figure_parts(g, p):
    """The figure as (mask, role map) parts, back to front."""
    B = BODY
    j = skeleton(p)
    parts = []

    def solid(mask, role):
        roles = np.full(g.shape, role, np.uint8)
        return mask, roles

    # Headband tails stream out behind the head.
    hd = j["head_dir"]
    fw = unit(hd + 90)  # the face's forward
    hv = unit(hd)       # the head's up
    knot = j["head"] - fw * (B["head_r"] - 0.6) + hv * 1.4
    tails = (g.capsule(knot, knot - fw * 5.5 - hv * 1.0, 1.0, 0.7)
             | g.capsule(knot, knot - fw * 4.2 - hv * 3.6, 1.0, 0.7))
    parts.append(solid(tails, BAND))

    for side, gi, skin, glove in (("back", GI_SHADE, SKIN_SHADE, GLOVE_SHADE),
                                  ("front", GI, SKIN, GLOVE)):
        # Leg: trousers, bare foot.
        leg = (g.capsule(j["hip"], j[side + "_knee"], B["r_thigh"], B["r_thigh"] - 0.2)
               | g.capsule(j[side + "_knee"], j[side + "_ankle"], B["r_thigh"] - 0.3, B["r_shin"]))
        foot = g.capsule(j[side + "_ankle"], j[side + "_toe"], B["r_foot"] + 0.2, B["r_foot"])
        roles = np.where(leg, gi, skin).astype(np.uint8)
        leg_part = (leg | foot, roles)
        # Arm: sleeve to the wrist, gloved fist.
        arm = (g.capsule(j[side + "_shoulder"], j[side + "_elbow"], B["r_upper_arm"])
               | g.capsule(j[side + "_elbow"], j[side + "_fist"], B["r_upper_arm"] - 0.2, B["r_forearm"]))
        fist = g.disc(j[side + "_fist"], B["r_fist"])
        roles = np.where(fist, glove, gi).astype(np.uint8)
        arm_part = (arm | fist, roles)
        if side == "back":
            parts += [arm_part, leg_part]
        else:
            front_leg, front_arm = leg_part, arm_part

    parts.append(front_leg)

    # Torso: wider at the chest, belt round the waist.
    chest = j["neck"] - j["up"] * 1.5
    torso = g.capsule(j["hip"], chest, B["r_hip"], B["r_chest"]) | g.capsule(chest, j["neck"], 2.4)
    t = g.along(j["hip"], chest)
    roles = np.where((t > -0.1) & (t < 0.16), BAND, GI).astype(np.uint8)
    parts.append((torso, roles))

    # Head: hair on top and at the back, headband, face, one eye.
    head = g.disc(j["head"], B["head_r"])
    lx = (g.x - j["head"][0]) * fw[0] + (g.y - j["head"][1]) * fw[1]
    ly = (g.x - j["head"][0]) * hv[0] + (g.y - j["head"][1]) * hv[1]
    roles = np.full(g.shape, SKIN, np.uint8)
    roles[(ly > 2.2) | ((lx < -1.2) & (ly > -2.6))] = HAIR
    roles[(ly > 0.7) & (ly <= 2.2)] = BAND
    eye = j["head"] + fw * 2.5 - hv * 0.3
    ey, ex = pixel_of(g, eye)
    if 0 <= ey < g.shape[0] and 0 <= ex < g.shape[1]:
        roles[ey, ex] = LINE
    parts.append((head, roles))

    parts.append(front_arm)
    return parts


def pixel_of(g, pt):
    """(row, column) of the art pixel holding a world point."""
    col = int(math.floor(pt[0] - (g.x[0, 0] - 0.5)))
    row = int(math.floor((g.y[0, 0] + 0.5) - pt[1]))
    return row, col


def paint(parts, shape):
    """Back-to-front with a one-pixel outline round every part and the whole."""
    canvas = np.zeros(shape, np.uint8)
    union = np.zeros(shape, bool)
    for mask, roles in parts:
        canvas[grow(mask) & ~mask] = LINE
        canvas[mask] = roles[mask]
        union |= mask
    canvas[grow(union) & ~union] = LINE
    return canvas


def flame_roles(g, flame):
    """Banded flame: core, middle, outer, a soft halo and a few embers;
    also an alpha scale that fades it where the fighter stands."""
    level = np.zeros(g.shape)
    for x0, height, width, sway in flame["tongues"]:
        t = g.y / height
        cx = x0 + sway * t * t
        # Tapers to the tip, and a little towards the floor.
        half = (width / 2 * np.clip(1 - t, 0, 1) ** 0.8
                * (0.72 + 0.28 * np.clip(g.y / 12, 0, 1)))
        heat = np.where((t >= 0) & (t < 1) & (half > 0.3),
                        1 - np.abs(g.x - cx) / np.maximum(half, 1e-6), 0)
        # Hotter low down and along the middle of each tongue.
        level = np.maximum(level, np.clip(heat, 0, 1) * (1.15 - 0.6 * t))
    roles = np.zeros(g.shape, np.uint8)
    body = level > 0
    roles[grow(body) & ~body] = HALO
    roles[body] = FLAME_OUT
    roles[level > 0.38] = FLAME_MID
    roles[level > 0.72] = FLAME_CORE
    for x, y in flame["embers"]:
        row, col = pixel_of(g, (x, y))
        if 0 <= row < g.shape[0] and 0 <= col < g.shape[1]:
            roles[row, col] = EMBER
    cx, cy, rx, ry = flame["core"]
    d = ((g.x - cx) / rx) ** 2 + ((g.y - cy) / ry) ** 2
    scale = np.where(d < 1, 0.12, np.where(d < 1.4, 0.45, 1.0))
    return roles, scale


def art_grid(name):
    w, h, off1, _, y = PLACE[name]
    cols, rows = w // 2, h // 2
    return Grid(cols, rows, (CELL_CENTRE - off1) / 2, (FLOOR_Y - y - h) / 2)


def art_roles(name):
    """Role map of one image at art resolution, and an alpha scale."""
    g = art_grid(name)
    if name.startswith("Fire"):
        return flame_roles(g, FLAMES[name])
    return paint(figure_parts(g, POSES[name]), g.shape), None


def to_file_pixels(roles, player, scale=None):
    """Role map -> RGBA as stored: doubled, complemented, player 2 mirrored."""
    pal = palette(player)
    rgba = np.zeros(roles.shape + (4,), np.uint8)
    for role, (r, g, b, a) in pal.items():
        rgba[roles == role] = (255 - r, 255 - g, 255 - b, a)
    if scale is not None:
        rgba[..., 3] = np.round(rgba[..., 3] * scale).astype(np.uint8)
    rgba = rgba.repeat(2, axis=0).repeat(2, axis=1)
    if player == 2:
        rgba = rgba[:, ::-1]
    return np.ascontiguousarray(rgba)


def build_sprites():
    """All 32 images as {(player, name): RGBA array}."""
    out = {}
    for name in NAMES:
        roles, scale = art_roles(name)
        for player in (1, 2):
            img = to_file_pixels(roles, player, scale)
            w, h = PLACE[name][:2]
            assert img.shape == (h, w, 4), (name, img.shape)
            out[player, name] = img
    return out


# ---------------------------------------------------------------- scenes

def place(player, name, cell):
    w, h, off1, off2, y = PLACE[name]
    return cell * 60 + (off1 if player == 1 else off2), y


def draw_sub(screen, img, x, y):
    """The game's subtractive draw: screen -= sprite * alpha / 255."""
    h, w = img.shape[:2]
    sh, sw = screen.shape[:2]
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, sw), min(y + h, sh)
    if x0 >= x1 or y0 >= y1:
        return
    part = img[y0 - y:y1 - y, x0 - x:x1 - x].astype(np.int32)
    sub = part[..., :3] * part[..., 3:4] // 255
    screen[y0:y1, x0:x1] = np.maximum(screen[y0:y1, x0:x1] - sub, 0)


def arena(sprites, items):
    """White 640x480 with the items (player, name, cell) drawn in order, then the floor."""
    screen = np.full((480, 640, 3), 255, np.int32)
    for player, name, cell in items:
        x, y = place(player, name, cell)
        draw_sub(screen, sprites[player, name], x, y)
    for c in range(10):
        screen[422:478, 22 + 60 * c:78 + 60 * c] = 0xB0
    return screen.astype(np.uint8)


def opaque_span(sprites, player, name, cell):
    """Screen columns (min, max) and rows of a sprite's visible pixels."""
    img = sprites[player, name]
    x, y = place(player, name, cell)
    ys, xs = np.nonzero(img[..., 3] > 0)
    return xs + x, ys + y


def contact(sprites, attacker, target):
    """Attacker's front edge against the target's front at the same rows:
    overlap in pixels (negative = a gap)."""
    ax, ay = opaque_span(sprites, *attacker)
    tx, ty = opaque_span(sprites, *target)
    toward = 1 if attacker[0] == 1 else -1
    front = ax.max() if toward == 1 else ax.min()
    rows = set(ay[ax == front].tolist())
    hit = [x for x, y in zip(tx, ty) if y in rows]
    if not hit:
        return None, sorted(rows)
    near = min(hit) if toward == 1 else max(hit)
    return (front - near) * toward, sorted(rows)


SCENES = [
    ("standing on cells 3 and 6", [(1, "Tachi", 3), (2, "Tachi", 6)]),
    ("P1 punches from 4, P2 on 5", [(1, "Punch0", 4), (2, "Tachi", 5)]),
    ("P1 kicks from 3, P2 on 5", [(1, "Kick0", 3), (2, "Tachi", 5)]),
    ("P2 kicks from 6, P1 on 4", [(1, "Tachi", 4), (2, "Kick0", 6)]),
    ("P1 uppercut from 4, P2 on 5", [(1, "Shouryu0", 4), (2, "Taore0", 5)]),
    ("uppercut: Kamae, Shouryu0, 1, 2; P2 the same",
     [(1, "Kamae", 0), (1, "Shouryu0", 1), (1, "Shouryu1", 2), (1, "Shouryu2", 3),
      (2, "Shouryu2", 6), (2, "Shouryu1", 7), (2, "Shouryu0", 8), (2, "Kamae", 9)]),
    ("recoil and down", [(1, "Taore0", 1), (1, "Taore1", 3), (2, "Taore1", 6), (2, "Taore0", 8)]),
    ("flames behind (Fire1 / Fire0)",
     [(1, "Fire1", 2), (1, "Tachi", 2), (1, "Fire0", 4), (1, "Punch0", 4),
      (2, "Fire0", 6), (2, "Tachi", 6), (2, "Fire1", 8), (2, "Kamae", 8)]),
    ("steps, wind-up, recoveries",
     [(1, "Idou0", 0), (1, "Idou1", 2), (1, "Punch1", 4), (2, "Kick1", 5),
      (2, "Kamae", 7), (2, "Idou1", 9)]),
]


def font():
    return ImageFont.load_default()  # labels only


def scenes_sheet(sprites):
    """The checking scenes, cropped to the fighters' band, stacked."""
    top, bottom, cap = 196, 480, 14
    strip = bottom - top + cap
    sheet = Image.new("RGB", (640, strip * len(SCENES)), "white")
    draw = ImageDraw.Draw(sheet)
    for k, (title, items) in enumerate(SCENES):
        shot = Image.fromarray(arena(sprites, items)[top:bottom])
        sheet.paste(shot, (0, k * strip + cap))
        draw.text((4, k * strip + 2), title, fill=(0, 0, 0), font=font())
        draw.line([(0, k * strip), (640, k * strip)], fill=(160, 160, 160))
    return sheet


def contact_sheet(sprites):
    """All 32 images as the game shows them, on their floor cell, named."""
    cell_w, cell_h, label = 150, 206, 16
    top = 222  # screen y shown at the top of each cell
    sheet = Image.new("RGB", (cell_w * 8, (cell_h + label) * 4), "white")
    draw = ImageDraw.Draw(sheet)
    for p in (1, 2):
        for k, name in enumerate(NAMES):
            col, row = k % 8, (p - 1) * 2 + k // 8
            w, h, off1, off2, y = PLACE[name]
            off = off1 if p == 1 else off2
            left = min(off, 22)
            span = max(off + w, 78) - left
            shift = (cell_w - span) // 2 - left  # cell x of screen x 0
            screen = np.full((cell_h, cell_w, 3), 255, np.int32)
            draw_sub(screen, sprites[p, name], off + shift, y - top)
            screen[FLOOR_Y - top:FLOOR_Y - top + 6, 22 + shift:78 + shift] = 0xB0
            ox, oy = col * cell_w, row * (cell_h + label)
            sheet.paste(Image.fromarray(screen.astype(np.uint8)), (ox, oy))
            draw.text((ox + 4, oy + cell_h + 2), "%dP%s" % (p, name), fill=(0, 0, 0), font=font())
    for x in range(cell_w, cell_w * 8, cell_w):
        draw.line([(x, 0), (x, sheet.height)], fill=(220, 220, 220))
    return sheet


def check(sprites):
    """Mirror and reach checks, printed for whoever runs the tool."""
    for name in NAMES:
        w, h, off1, off2, y = PLACE[name]
        # Player 2's image mirrors player 1's about the cell centre.
        assert off1 + off2 + w == 2 * CELL_CENTRE, name
        assert (sprites[2, name][..., 3] == sprites[1, name][:, ::-1, 3]).all(), name
        if not name.startswith("Fire"):
            alpha = sprites[1, name][..., 3] > 0
            bottom = np.nonzero(alpha.any(axis=1))[0].max() + y
            if y == 300 and name != "Shouryu2":
                assert bottom == FLOOR_Y - 1, (name, bottom)
            # Nothing cut off by the image's edges but the kicking foot.
            edges = {"top": alpha[0].any(), "left": alpha[:, 0].any(),
                     "right": alpha[:, -1].any() and name != "Kick0"}
            assert not any(edges.values()), (name, edges)
    lines = []
    for attacker, target in [((1, "Punch0", 4), (2, "Tachi", 5)),
                             ((1, "Kick0", 3), (2, "Tachi", 5)),
                             ((1, "Kick0", 4), (2, "Tachi", 5)),
                             ((2, "Kick0", 6), (1, "Tachi", 4)),
                             ((1, "Shouryu0", 4), (2, "Tachi", 5)),
                             ((1, "Punch0", 4), (2, "Tachi", 6))]:
        depth, rows = contact(sprites, attacker, target)
        lines.append("%dP%s on %d vs %dP%s on %d: overlap %s px (rows %d-%d)" % (
            attacker + target[:3] + (depth, rows[0], rows[-1])))
    return lines


def save_png(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


def main(argv):
    sprites = build_sprites()
    if argv and argv[0] == "scene":
        items = []
        for item in argv[2:]:
            p, name, cell = item.split(":")
            items.append((int(p), name, int(cell)))
        save_png(Image.fromarray(arena(sprites, items)), argv[1])
        return 0
    if argv:
        print(__doc__)
        return 2
    report = check(sprites)  # before anything is written
    for (p, name), img in sprites.items():
        save_png(Image.fromarray(img, "RGBA"), os.path.join(IMAGE_DIR, "%dP%s.png" % (p, name)))
    save_png(contact_sheet(sprites), os.path.join(DOCS_DIR, "sprites.png"))
    save_png(scenes_sheet(sprites), os.path.join(DOCS_DIR, "scenes.png"))
    for line in report:
        print(line)
    print("wrote %d sprites to %s" % (len(sprites), IMAGE_DIR))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
