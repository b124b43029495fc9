"""Pose and flame tables for the fighter sprites (read by make_sprites.py).

Units are art pixels (one art pixel = 2x2 screen pixels). Coordinates are
"world" ones for player 1: x = 0 at the centre of the fighter's own floor
cell, +x towards the opponent (right), y = 0 on the floor, +y up. The maker
maps them into each image from where the game draws that image, so a pose
is written once, in the arena's terms: the opponent one cell away stands at
x = +30, two cells away at x = +60; Shouryu0/1 images start 20 art pixels
above the floor.

A pose gives:
  hip       (x, y)   where both legs meet the torso
  lean      degrees the torso leans from upright, + towards the opponent
  tilt      degrees the head tilts on top of that (+ forwards)
  back_fist, front_fist      (x, y) fist centres
  back_ankle, front_ankle    (x, y) ankle points (2.2 above the floor = foot flat on it)
  back_toe, front_toe        direction the foot points, degrees (0 forward, 90 up)
  elbows, knees              which way the middle joint bends: BEND_LOW for
                             an elbow hanging under a forward arm, BEND_FWD
                             for a knee in front of a downward leg; the
                             opposite sign flips it.
Limbs are solved from the joint targets; a target out of reach leaves the
limb straight, pointing at it. "back" limbs are the far side, drawn behind
the body in a darker shade.
"""

BEND_FWD = +1  # middle joint on the counter-clockwise side of root -> end
BEND_LOW = -1  # clockwise side
FLOOR = 2.2  # ankle height of a foot standing flat

# Bone lengths and thicknesses (radii), art pixels.
BODY = {
    "torso": 17.0,  # hip to neck
    "neck": 1.5,
    "head_r": 5.3,
    "upper_arm": 9.0,
    "forearm": 8.5,
    "thigh": 14.5,
    "shin": 14.0,
    "foot": 4.6,
    "r_hip": 4.7,
    "r_chest": 6.0,
    "r_upper_arm": 2.6,
    "r_forearm": 2.3,
    "r_fist": 3.0,
    "r_thigh": 3.4,
    "r_shin": 2.8,
    "r_foot": 1.9,
}

D = dict  # short pose rows

POSES = {
    # Standing guard: weight centred, fists up, knees soft.
    "Tachi": D(hip=(-1, 27.5), lean=6, tilt=0,
               back_fist=(6, 42), back_elbow=BEND_LOW,
               front_fist=(10, 47), front_elbow=BEND_LOW,
               back_ankle=(-9, FLOOR), back_knee=BEND_FWD, back_toe=0,
               front_ankle=(8, FLOOR), front_knee=BEND_FWD, front_toe=0),
    # Wind-up: lower, leaning in, rear fist drawn back to the hip.
    "Kamae": D(hip=(-2, 25), lean=14, tilt=-6,
               back_fist=(-8, 30), back_elbow=BEND_LOW,
               front_fist=(13, 40), front_elbow=BEND_LOW,
               back_ankle=(-12, FLOOR), back_knee=BEND_FWD, back_toe=0,
               front_ankle=(10, FLOOR), front_knee=BEND_FWD, front_toe=0),
    # Lunge punch: front arm dead straight at shoulder height, fist one cell on.
    "Punch0": D(hip=(2, 25.5), lean=14, tilt=-8,
                back_fist=(-2, 31), back_elbow=BEND_LOW,
                front_fist=(24, 39.5), front_elbow=BEND_LOW,
                back_ankle=(-15, FLOOR), back_knee=BEND_FWD, back_toe=0,
                front_ankle=(13, FLOOR), front_knee=BEND_FWD, front_toe=0),
    # Pulling the punch back in.
    "Punch1": D(hip=(1, 26.5), lean=10, tilt=-4,
                back_fist=(5, 36), back_elbow=BEND_LOW,
                front_fist=(16, 42), front_elbow=BEND_LOW,
                back_ankle=(-11, FLOOR), back_knee=BEND_FWD, back_toe=0,
                front_ankle=(11, FLOOR), front_knee=BEND_FWD, front_toe=0),
    # High side kick: the whole body leans into it, heel two cells on.
    "Kick0": D(hip=(24, 27), lean=-32, tilt=8,
               back_fist=(1, 32), back_elbow=BEND_LOW,
               front_fist=(22, 45), front_elbow=BEND_LOW,
               back_ankle=(13, FLOOR), back_knee=BEND_FWD, back_toe=0,
               front_ankle=(51, 41), front_knee=BEND_FWD, front_toe=50),
    # Kick re-chambered: knee up, foot tucked.
    "Kick1": D(hip=(0, 28), lean=-4, tilt=0,
               back_fist=(5, 42), back_elbow=BEND_LOW,
               front_fist=(10, 47), front_elbow=BEND_LOW,
               back_ankle=(-5, FLOOR), back_knee=BEND_FWD, back_toe=0,
               front_ankle=(9, 13), front_knee=BEND_FWD, front_toe=-30),
    # Rising uppercut, going up: driving forward, fist high, lead knee tucked.
    "Shouryu0": D(hip=(9, 44), lean=-4, tilt=-10,
                  back_fist=(13, 44), back_elbow=BEND_LOW,
                  front_fist=(21, 76), front_elbow=BEND_LOW,
                  back_ankle=(2, 22.5), back_knee=BEND_FWD, back_toe=-40,
                  front_ankle=(15, 31), front_knee=BEND_FWD, front_toe=-30),
    # At the top: arm straight up, body stretched.
    "Shouryu1": D(hip=(3, 46), lean=-6, tilt=-14,
                  back_fist=(8, 46), back_elbow=BEND_LOW,
                  front_fist=(13, 81), front_elbow=BEND_LOW,
                  back_ankle=(-4, 22.5), back_knee=BEND_FWD, back_toe=-50,
                  front_ankle=(9, 27), front_knee=BEND_FWD, front_toe=-40),
    # Coming down: legs reaching for the floor, arm dropping.
    "Shouryu2": D(hip=(4, 30), lean=-8, tilt=-6,
                  back_fist=(-6, 36), back_elbow=BEND_LOW,
                  front_fist=(13, 55), front_elbow=BEND_LOW,
                  back_ankle=(-7, 6), back_knee=BEND_FWD, back_toe=-25,
                  front_ankle=(13, 4), front_knee=BEND_FWD, front_toe=-15),
    # Hit: bent over backwards, head thrown back, arms flung up.
    "Taore0": D(hip=(-6, 27), lean=-30, tilt=-25,
                back_fist=(-26, 44), back_elbow=-BEND_LOW,
                front_fist=(8, 52), front_elbow=BEND_LOW,
                back_ankle=(-15, FLOOR), back_knee=BEND_FWD, back_toe=0,
                front_ankle=(9, 7), front_knee=BEND_FWD, front_toe=20),
    # Down: flat on the back, head away from the opponent.
    "Taore1": D(hip=(6, 5.6), lean=-88, tilt=-4,
                back_fist=(-22, 3.2), back_elbow=-BEND_LOW,
                front_fist=(3, 3.2), front_elbow=-BEND_LOW,
                back_ankle=(27, 2.6), back_knee=-BEND_FWD, back_toe=80,
                front_ankle=(25, 6), front_knee=-BEND_FWD, front_toe=95),
    # Further fallen: curled on the floor, knees drawn up.
    "Taore2": D(hip=(6, 5.4), lean=-84, tilt=-10,
                back_fist=(-4, 9), back_elbow=BEND_LOW,
                front_fist=(-1, 12), front_elbow=BEND_LOW,
                back_ankle=(21, 2.6), back_knee=-BEND_FWD, back_toe=60,
                front_ankle=(23, 4), front_knee=-BEND_FWD, front_toe=70),
    # Stepping away: rear foot off the floor reaching back, weight shifting.
    "Idou0": D(hip=(-4, 27), lean=-2, tilt=0,
               back_fist=(3, 42), back_elbow=BEND_LOW,
               front_fist=(7, 47), front_elbow=BEND_LOW,
               back_ankle=(-15, 6), back_knee=BEND_FWD, back_toe=-15,
               front_ankle=(6, FLOOR), front_knee=BEND_FWD, front_toe=0),
    # Stepping in: lead foot off the floor reaching forward, leaning in.
    "Idou1": D(hip=(3, 27), lean=12, tilt=-4,
               back_fist=(9, 40), back_elbow=BEND_LOW,
               front_fist=(15, 45), front_elbow=BEND_LOW,
               back_ankle=(-9, FLOOR), back_knee=BEND_FWD, back_toe=0,
               front_ankle=(15, 6), front_knee=BEND_FWD, front_toe=10),
}

# Flames: in the same world coordinates as the poses (x = 0 the fighter's
# cell centre). The game draws Fire0 10 px forward and Fire1 10 px back, so
# Fire0's image spans x -22.5..32.5 and Fire1's -32.5..22.5: the flame sways.
# Each tongue is (x, height, width, sway): it rises from the floor at x,
# narrowing to a tip `height` up that bends `sway` sideways. Embers are
# single (x, y) sparks. Round the fighter (the `core` ellipse: centre x, y,
# half width, half height) the flame is faint, so the body keeps its colours.
FLAMES = {
    "Fire0": D(
        tongues=[(3, 60, 38, 2), (4, 93, 20, 7), (-9, 80, 16, -3),
                 (15, 84, 16, 8), (-15, 52, 12, -3), (22, 58, 12, 5),
                 (8, 72, 14, -4)],
        embers=[(-12, 86), (19, 90), (0, 92), (26, 70), (-18, 62)],
        core=(1, 29, 13, 30)),
    "Fire1": D(
        tongues=[(-3, 58, 38, -2), (-4, 94, 20, -7), (9, 78, 16, 4),
                 (-15, 85, 16, -8), (15, 50, 12, 3), (-22, 60, 12, -5),
                 (-8, 70, 14, 5)],
        embers=[(12, 84), (-19, 91), (-2, 93), (-27, 72), (17, 60)],
        core=(1, 29, 13, 30)),
}
