"""Backgrounds of the stage: the harbour town, the tea house and the pier.

Stage backgrounds are 1280 x 720: the 1136 x 640 design screen plus a margin
on every side, so that tilt parallax can slide them without showing an edge.
Both keys of a background share one drawing; only light and colour change.
"""

import math
import random

from PIL import ImageChops

from . import palette as P
from . import widgets as W
from .canvas import Art
from .job import Job

BW, BH = 1280, 720

SKIES = {
    "day": [(0, (92, 156, 222)), (0.55, (164, 206, 236)), (1, (226, 240, 246))],
    "evening": [(0, (74, 66, 128)), (0.45, (214, 122, 128)), (0.8, (250, 176, 120)), (1, (255, 214, 150))],
    "night": [(0, (12, 16, 42)), (0.6, (30, 40, 86)), (1, (58, 64, 120))],
}


def sky(a, time, horizon):
    a.gradient((0, 0, a.w, horizon), SKIES[time])
    if time == "night":
        rng = random.Random(12)
        for _ in range(170):
            x, y = rng.uniform(0, a.w), rng.uniform(0, horizon * 0.85)
            r = rng.choice((0.8, 1.0, 1.2, 1.6, 2.2))
            a.circle(x, y, r, fill=P.alpha(P.WHITE, rng.randint(120, 240)))
        a.glow(a.w * 0.78, horizon * 0.28, 90, (220, 230, 255, 90))
        a.circle(a.w * 0.78, horizon * 0.28, 30, fill=(250, 246, 230))
        a.circle(a.w * 0.78 + 12, horizon * 0.28 - 6, 27, fill=P.alpha((40, 52, 100), 120))


def clouds(a, time, seed, horizon, count=7):
    """Cumulus clouds: a dome of bumps over a flat base, shaded underneath."""
    rng = random.Random(seed)
    col, shade = {
        "day": ((255, 255, 255, 230), (214, 228, 242, 230)),
        "evening": ((255, 206, 190, 210), (214, 140, 150, 210)),
        "night": ((90, 98, 150, 90), (60, 66, 110, 90)),
    }[time]
    layer = a.layer()
    for _ in range(count):
        cx, cy = rng.uniform(0, a.w), rng.uniform(horizon * 0.14, horizon * 0.62)
        w = rng.uniform(110, 240)
        m = a.mask()
        n = rng.randint(5, 7)
        for i in range(n):
            t = i / (n - 1)
            r = (0.12 + 0.2 * math.sin(math.pi * t)) * w * rng.uniform(0.85, 1.15)
            m.circle(cx - w / 2 + t * w, cy - r * 0.45, r)
        base = cy + w * 0.05
        m.rect((cx - w, base, cx + w, base + w), 0)
        layer.paint(m, col)
        band = a.mask().rect((cx - w, base - w * 0.07, cx + w, base), 255)
        layer.paint(ImageChops.multiply(m.im, band.im), shade)
    a.over(layer, blur=1.2)


def hills(a, pts, color):
    a.blob(pts, color, steps=20)


def sea(a, time, top, bottom, sun_x=None):
    cols = {
        "day": [(0, (120, 186, 214)), (1, (58, 140, 182))],
        "evening": [(0, (238, 160, 132)), (0.5, (150, 110, 150)), (1, (70, 72, 124))],
        "night": [(0, (44, 56, 110)), (1, (14, 20, 48))],
    }[time]
    a.gradient((0, top, a.w, bottom), cols)
    rng = random.Random(3)
    glint = {"day": (255, 255, 255, 150), "evening": (255, 220, 160, 170), "night": (150, 170, 230, 70)}[time]
    for _ in range(140):
        y = rng.uniform(top + 4, bottom)
        near = (y - top) / max(1, bottom - top)
        x = rng.uniform(0, a.w)
        if sun_x is not None and rng.random() < 0.55:
            x = sun_x + rng.gauss(0, 40 + 90 * near)
        w = 8 + 40 * near
        a.line([(x - w, y), (x + w, y)], glint, 1.2 + 1.6 * near)


# -- the harbour town --------------------------------------------------------

def _house(a, rng, x, base, w, h, wall, roof, window, lit):
    a.rect((x, base - h, x + w, base), wall)
    a.rect((x, base - h, x + w * 0.16, base), W.darker(wall, 0.08))
    kind = rng.random()
    if kind < 0.5:
        a.polygon([(x - 5, base - h), (x + w / 2, base - h - w * 0.38), (x + w + 5, base - h)], roof)
    else:
        a.rect((x - 4, base - h - 8, x + w + 4, base - h), roof)
    rows = max(1, int(h // 26))
    cols = max(1, int(w // 22))
    for r in range(rows):
        for c in range(cols):
            if rng.random() < 0.72:
                wx = x + 6 + c * (w - 10) / cols
                wy = base - h + 8 + r * 24
                on = lit and rng.random() < 0.6
                a.rect((wx, wy, wx + 9, wy + 12), P.alpha(P.LANTERN, 250) if on else window)
                if on:
                    a.glow(wx + 4.5, wy + 6, 14, P.alpha(P.LANTERN, 90))


def town(time):
    a = Art(BW, BH, 2)
    horizon = 380
    sky(a, time, horizon)
    sun = (1010, 120) if time == "day" else (300, 352)
    if time == "day":
        a.glow(sun[0], sun[1], 230, (255, 250, 220, 200))
        a.circle(sun[0], sun[1], 40, fill=(255, 252, 236))
    else:
        a.glow(sun[0], sun[1], 330, (255, 200, 130, 230))
        a.circle(sun[0], sun[1], 52, fill=(255, 226, 170))
    clouds(a, time, 7, horizon, 5)
    gull = (70, 80, 100) if time == "day" else (90, 60, 90)
    for x, y, k in ((520, 150, 1.0), (566, 176, 0.8), (610, 140, 0.9)):
        a.curve([(x - 14 * k, y), (x - 6 * k, y - 8 * k), (x, y)], gull, 2.2)
        a.curve([(x, y), (x + 6 * k, y - 8 * k), (x + 14 * k, y)], gull, 2.2)
    far = {"day": (150, 182, 206), "evening": (168, 110, 140)}[time]
    hills(a, [(-40, horizon + 10), (120, 300), (330, 320), (560, 262), (760, 300), (980, 250), (1320, 290), (1320, horizon + 10)], far)
    sea(a, time, horizon - 2, 520, sun_x=sun[0] if time == "evening" else None)
    # breakwater and lighthouse on the left
    stone = {"day": (196, 190, 184), "evening": (120, 96, 120)}[time]
    a.rect((40, 436, 430, 452), stone)
    a.rect((360, 330, 394, 440), {"day": P.WHITE, "evening": (236, 210, 214)}[time])
    for y in (350, 380, 410):
        a.rect((360, y, 394, y + 10), P.CORAL_DARK)
    a.polygon([(354, 330), (377, 304), (400, 330)], P.CORAL_DARK)
    a.rect((366, 312, 388, 330), (255, 236, 170) if time == "evening" else (210, 230, 240))
    if time == "evening":
        a.glow(377, 320, 60, P.alpha(P.LANTERN, 200))
    # the hillside town on the right
    rng = random.Random(21)
    hill = {"day": (120, 170, 120), "evening": (112, 88, 120)}[time]
    hills(a, [(560, 530), (700, 420), (860, 330), (1040, 270), (1320, 230), (1320, 530)], hill)
    walls = {"day": [(250, 246, 238), (238, 226, 210), (220, 232, 236), (246, 222, 214)],
             "evening": [(236, 196, 186), (214, 170, 170), (196, 172, 190), (226, 184, 170)]}[time]
    roofs = {"day": [(70, 120, 160), (200, 100, 80), (120, 96, 80), (60, 140, 150)],
             "evening": [(70, 60, 100), (140, 70, 80), (90, 66, 90), (60, 80, 110)]}[time]
    window = {"day": (120, 150, 170, 255), "evening": (90, 80, 110, 255)}[time]
    for row in range(5):
        y = 520 - row * 52
        x = 640 + row * 70
        while x < BW + 20:
            w = rng.uniform(34, 66)
            h = rng.uniform(36, 64)
            _house(a, rng, x, y, w, h, rng.choice(walls), rng.choice(roofs), window, time == "evening")
            x += w + rng.uniform(6, 20)
    # the promenade: sea wall, railing, paving and lamps
    a.gradient((0, 500, BW, 540), [(0, {"day": (206, 200, 192), "evening": (150, 118, 128)}[time]),
                                   (1, {"day": (176, 170, 164), "evening": (120, 92, 108)}[time])])
    a.gradient((0, 540, BW, BH), [(0, {"day": (222, 212, 198), "evening": (170, 128, 126)}[time]),
                                  (1, {"day": (188, 176, 162), "evening": (108, 80, 96)}[time])])
    for i in range(-2, 18):
        x0 = i * 90
        a.line([(x0 + 40, 540), (x0 - 140, BH)], P.alpha((0, 0, 0), 22), 2)
    for y in (580, 630, 690):
        a.line([(0, y), (BW, y)], P.alpha((0, 0, 0), 18), 2)
    rail = {"day": (96, 110, 122), "evening": (70, 56, 80)}[time]
    a.line([(0, 470), (BW, 470)], rail, 5)
    a.line([(0, 488), (BW, 488)], rail, 3)
    for x in range(20, BW, 64):
        a.line([(x, 468), (x, 502)], rail, 4)
    for x in (140, 760, 1180):
        a.rect((x - 5, 330, x + 5, 560), rail)
        a.rrect((x - 20, 312, x + 20, 336), 8, fill=rail)
        lamp = (255, 230, 160) if time == "evening" else (236, 240, 236)
        a.rrect((x - 14, 316, x + 14, 332), 6, fill=lamp)
        if time == "evening":
            a.glow(x, 326, 110, P.alpha(P.LANTERN, 170))
            a.glow(x, 600, 120, P.alpha(P.LANTERN, 60))
    if time == "evening":
        a.gradient((0, 0, BW, BH), [(0, (255, 150, 100, 0)), (1, (90, 40, 80, 60))])
    return a.result()


# -- the tea house -------------------------------------------------------------

def shop(time):
    a = Art(BW, BH, 2)
    day = time == "day"
    wall_top, wall_bottom = ((250, 238, 220), (236, 218, 196)) if day else ((206, 150, 116), (160, 106, 84))
    a.gradient((0, 0, BW, BH), [(0, wall_top), (1, wall_bottom)])
    # the big window with the harbour behind it
    win = (150, 110, 700, 470)
    view = Art(BW, BH, 2)
    sky(view, "day" if day else "evening", 470)
    if not day:
        view.glow(420, 420, 240, (255, 200, 130, 230))
        view.circle(420, 430, 40, fill=(255, 226, 170))
    clouds(view, "day" if day else "evening", 5, 470, 4)
    hills(view, [(100, 480), (260, 380), (480, 400), (700, 350), (780, 480)],
          (150, 182, 206) if day else (168, 110, 140))
    sea(view, "day" if day else "evening", 410, 470, sun_x=None if day else 420)
    m = a.mask().rect(win, 255)
    a.paint(m, view.im)
    frame = (150, 96, 70) if day else (96, 58, 48)
    a.rect((win[0] - 16, win[1] - 16, win[2] + 16, win[1]), frame)
    a.rect((win[0] - 16, win[3], win[2] + 16, win[3] + 22), W.darker(frame, 0.1))
    a.rect((win[0] - 16, win[1] - 16, win[0], win[3]), frame)
    a.rect((win[2], win[1] - 16, win[2] + 16, win[3]), frame)
    for x in (win[0] + (win[2] - win[0]) / 3, win[0] + 2 * (win[2] - win[0]) / 3):
        a.rect((x - 5, win[1], x + 5, win[3]), frame)
    a.rect((win[0], 290 - 5, win[2], 290 + 5), frame)
    # curtains
    curtain = (232, 138, 110) if day else (170, 80, 72)
    for side in (-1, 1):
        x = win[0] - 40 if side < 0 else win[2] + 40
        pts = [(x, 80), (x + side * -80, 80), (x + side * -40, 300), (x + side * -70, 500), (x, 500)]
        a.blob(pts, curtain, steps=14)
        a.line([(x + side * -30, 100), (x + side * -25, 480)], W.darker(curtain, 0.15), 4)
    a.rect((80, 70, 780, 84), W.darker(frame, 0.1))
    # wainscot
    wood = (176, 120, 84) if day else (110, 68, 52)
    a.gradient((0, 500, BW, BH), [(0, wood), (1, W.darker(wood, 0.25))])
    for x in range(0, BW, 110):
        a.rrect((x + 12, 520, x + 98, 700), 6, outline=W.darker(wood, 0.2), width=3)
    a.rect((0, 494, BW, 506), W.darker(wood, 0.15))
    # shelves with jars and tins
    rng = random.Random(8)
    for y in (180, 290, 400):
        a.rect((820, y, 1220, y + 12), frame)
        a.rect((820, y + 12, 1220, y + 18), W.darker(frame, 0.3))
        x = 836
        while x < 1196:
            w = rng.uniform(26, 46)
            h = rng.uniform(40, 76)
            kind = rng.random()
            if kind < 0.45:
                glass = rng.choice([(204, 150, 90), (150, 96, 60), (230, 196, 120), (120, 70, 50)])
                a.rrect((x, y - h, x + w, y), 6, fill=P.alpha(glass, 235))
                a.rect((x + 3, y - h - 8, x + w - 3, y - h + 2), (120, 90, 70))
                a.rect((x + 5, y - h + 10, x + 9, y - 8), P.alpha(P.WHITE, 90))
            elif kind < 0.8:
                tin = rng.choice([P.TEAL, P.CORAL, P.GOLD, (110, 140, 110), P.ROSE])
                if not day:
                    tin = W.darker(tin, 0.35)
                a.rect((x, y - h * 0.8, x + w, y), tin)
                a.rect((x, y - h * 0.8, x + w, y - h * 0.8 + 7), W.darker(tin, 0.2))
                a.rect((x + 4, y - h * 0.5, x + w - 4, y - h * 0.25), P.alpha(P.CREAM, 200))
            else:
                cup = P.CREAM if day else (220, 190, 170)
                a.rrect((x, y - 26, x + w * 0.8, y), 8, fill=cup)
                a.arc((x + w * 0.7, y - 22, x + w * 0.95, y - 8), -90, 90, cup, 3)
            x += w + rng.uniform(6, 14)
    # pendant lamps
    for x in (330, 620, 1000):
        a.line([(x, 0), (x, 120)], (70, 50, 40), 3)
        shade = (240, 200, 140) if day else (255, 214, 140)
        a.polygon([(x - 38, 160), (x - 14, 118), (x + 14, 118), (x + 38, 160)], W.darker(shade, 0.2))
        a.ellipse((x - 38, 152, x + 38, 168), fill=shade)
        if not day:
            a.glow(x, 170, 230, P.alpha(P.LANTERN, 200))
            a.glow(x, 170, 60, P.alpha((255, 240, 200), 255))
    # counter in front
    top = (196, 140, 98) if day else (140, 90, 64)
    a.gradient((0, 600, BW, 628), [(0, W.lighter(top, 0.2)), (1, top)])
    a.gradient((0, 628, BW, BH), [(0, W.darker(top, 0.2)), (1, W.darker(top, 0.45))])
    a.rect((0, 626, BW, 630), P.alpha(P.WHITE, 70))
    # teapot and cups on the counter
    pot = P.TEAL if day else W.darker(P.TEAL, 0.3)
    a.ellipse((930, 530, 1030, 610), fill=pot)
    a.rrect((962, 516, 998, 536), 8, fill=W.darker(pot, 0.2))
    a.circle(980, 512, 7, fill=W.darker(pot, 0.25))
    a.polygon([(1024, 566), (1070, 534), (1074, 544), (1030, 586)], pot)
    a.arc((900, 546, 950, 596), 90, 270, W.darker(pot, 0.2), 8)
    for x in (1090, 1150):
        a.rrect((x, 578, x + 44, 606), 10, fill=P.CREAM if day else (220, 190, 170))
    # light
    if day:
        beam = a.layer()
        beam.polygon([(150, 110), (700, 110), (1000, 720), (300, 720)], (255, 250, 220, 60))
        a.over(beam, blur=30)
    else:
        a.gradient((0, 0, BW, BH), [(0, (60, 24, 40, 20)), (1, (30, 10, 20, 70))])
    return a.result()


# -- the pier ----------------------------------------------------------------

def floating_lanterns(a, horizon, count=12, seed=4, scale=1.0, right=0.62):
    """The festival's twelve paper lanterns drifting on the bay, each with a
    broken reflection on the water."""
    rng = random.Random(seed)
    spots = []
    for i in range(count):
        t = (i + 0.5) / count
        x = 50 + t * (a.w * right - 50) + rng.uniform(-20, 20)
        depth = rng.uniform(0.05, 1.0) if i % 3 else rng.uniform(0.05, 0.4)
        y = horizon + 14 + depth * (a.h - horizon) * 0.6
        spots.append((depth, x, y))
    for depth, x, y in sorted(spots):
        s = (12 + 36 * depth) * scale
        a.glow(x, y + s * 0.4, s * 3.4, P.alpha(P.LANTERN, 80))
        for k in range(1, 7):
            yy = y + s * 0.55 + k * s * 0.32
            ww = s * (0.55 - k * 0.05) * (1 + 0.3 * math.sin(k * 1.7 + x))
            a.line([(x - ww, yy), (x + ww, yy)], P.alpha(P.LANTERN, 150 - k * 20), max(1.0, s * 0.12))
        a.rect((x - s * 0.5, y - s * 0.5, x + s * 0.5, y + s * 0.5), (255, 218, 146))
        a.rect((x - s * 0.5, y - s * 0.5, x + s * 0.5, y - s * 0.38), (150, 96, 60))
        a.rect((x - s * 0.5, y + s * 0.38, x + s * 0.5, y + s * 0.5), (150, 96, 60))
        for k in (-1, 0, 1):
            a.line([(x + k * s * 0.22 - s * 0.08, y + s * 0.1), (x + k * s * 0.22 + s * 0.08, y + s * 0.02)],
                   P.alpha(P.CORAL, 170), max(1.0, s * 0.06))
        a.glow(x, y, s * 1.4, P.alpha((255, 236, 180), 210))


def pier(time, lanterns=None, w=BW, h=BH):
    a = Art(w, h, 2)
    horizon = int(h * 0.47)
    night = time == "night"
    sky(a, time, horizon)
    if not night:
        a.glow(w * 0.32, horizon - 8, 360, (255, 190, 120, 220))
        a.circle(w * 0.32, horizon - 10, 54, fill=(255, 222, 170))
    clouds(a, time, 11, horizon, 6)
    # the town across the bay
    shore = (96, 70, 110) if not night else (24, 28, 60)
    hills(a, [(-40, horizon + 6), (80, horizon - 60), (260, horizon - 90), (420, horizon - 40), (560, horizon - 10),
              (620, horizon + 6)], shore)
    rng = random.Random(33)
    for _ in range(60):
        x = rng.uniform(20, 520)
        y = rng.uniform(horizon - 50, horizon)
        a.circle(x, y, 1.6, fill=P.alpha(P.LANTERN, 220 if night else 150))
    sea(a, time, horizon - 1, h, sun_x=None if night else w * 0.32)
    if lanterns is None:
        lanterns = night
    if lanterns:
        floating_lanterns(a, horizon)
    # the pier, running from the bottom towards the horizon on the right
    plank = (150, 110, 92) if not night else (60, 52, 70)
    near_l, near_r = w * 0.44, w * 1.05
    far_l, far_r = w * 0.70, w * 0.80
    top = horizon + 40
    a.polygon([(near_l, h), (far_l, top), (far_r, top), (near_r, h)], plank)
    for i in range(1, 18):
        t = (i / 18) ** 1.8
        y = top + (h - top) * t
        xl = far_l + (near_l - far_l) * t
        xr = far_r + (near_r - far_r) * t
        a.line([(xl, y), (xr, y)], W.darker(plank, 0.25), 1 + 3 * t)
    post = W.darker(plank, 0.35)
    for i in range(7):
        t = (i / 6) ** 1.6
        y = top + (h - top) * t
        xl = far_l + (near_l - far_l) * t
        s = 6 + 26 * t
        a.rect((xl - s * 0.4, y - s * 2.6, xl + s * 0.4, y + s), post)
        if i < 6:
            t2 = ((i + 1) / 6) ** 1.6
            y2 = top + (h - top) * t2
            x2 = far_l + (near_l - far_l) * t2
            s2 = 6 + 26 * t2
            a.curve([(xl, y - s * 2.2), ((xl + x2) / 2, (y - s * 1.6 + y2 - s2 * 1.6) / 2), (x2, y2 - s2 * 2.2)], post, 1 + 2 * t)
        if night and i in (2, 4):
            a.glow(xl, y - s * 2.9, s * 4, P.alpha(P.LANTERN, 170))
            a.circle(xl, y - s * 2.9, s * 0.45, fill=(255, 226, 160))
    # boats at their moorings
    hull = (70, 60, 90) if not night else (20, 22, 44)
    for x, y, s in ((180, horizon + 70, 1.0), (420, horizon + 120, 1.4)):
        a.polygon([(x - 60 * s, y), (x + 60 * s, y), (x + 44 * s, y + 18 * s), (x - 48 * s, y + 18 * s)], hull)
        a.rect((x - 6 * s, y - 50 * s, x - 2 * s, y), hull)
        a.polygon([(x - 2 * s, y - 48 * s), (x + 36 * s, y - 6 * s), (x - 2 * s, y - 6 * s)], W.lighter(hull, 0.2))
    if night:
        a.gradient((0, 0, w, h), [(0, (0, 0, 20, 0)), (1, (0, 0, 30, 70))])
    return a.result()


# -- pictures built from the scenes ---------------------------------------------

def veil():
    """A milky mist laid over the stage for full-screen lines, whose text is
    black."""
    a = Art(BW, BH, 1)
    a.gradient((0, 0, BW, BH), [(0, (255, 252, 246, 205)), (0.5, (255, 250, 240, 225)), (1, (255, 252, 246, 205))])
    return a.result()


def title_background():
    """Title screen background, 1136 x 640: the bay on festival night."""
    im = pier("night", True, 1136, 640)
    return im


def crop_center(im, w, h):
    x = (im.width - w) // 2
    y = (im.height - h) // 2
    return im.crop((x, y, x + w, y + h))


def jobs():
    out = []
    bg = "common/asset/image/bg/"
    for t in ("day", "evening"):
        out.append(Job(bg + "town_%s.webp" % t, town, (t,), lossless=False, quality=84))
        out.append(Job(bg + "shop_%s.webp" % t, shop, (t,), lossless=False, quality=84))
    for t in ("evening", "night"):
        out.append(Job(bg + "pier_%s.webp" % t, pier, (t,), lossless=False, quality=84))
    out.append(Job(bg + "veil.webp", veil, lossless=False, quality=80))
    out.append(Job(bg + "bg_title.webp", title_background, lossless=False, quality=84))
    return out

