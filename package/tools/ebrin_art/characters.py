"""The two heroines, Kaede and Mio, as stylised figures.

Each expression of a character is two pictures (the definition document
draws them in order): the body (hair, clothes, the face's skin) and the face
(eyes, brows, mouth, blush) drawn over it. Both are 460 x 640 and line up
when centred on the same point; the figure stands on the bottom edge, with
the face above the text window.

The drawing functions take a placement (``Place``) so that the gallery and
the album pictures can reuse the figures at other sizes.
"""

from . import palette as P
from . import widgets as W
from .canvas import Art, closed_spline
from .job import Job

CW, CH = 460, 640
HEAD = (230, 178)


class Place:
    """Maps the figure's own 460 x 640 coordinates onto a picture."""

    def __init__(self, ox=0.0, oy=0.0, k=1.0):
        self.ox, self.oy, self.k = ox, oy, k

    def p(self, x, y):
        return (self.ox + x * self.k, self.oy + y * self.k)

    def pts(self, pts):
        return [self.p(x, y) for x, y in pts]

    def box(self, b):
        x0, y0 = self.p(b[0], b[1])
        x1, y1 = self.p(b[2], b[3])
        return (x0, y0, x1, y1)

    def v(self, d):
        return d * self.k


# "top" is the blouse or shirt; "outer" is Kaede's apron and Mio's cardigan.
LOOKS = {
    "kaede": {
        "skin": (255, 226, 206), "skin_shadow": (240, 190, 170),
        "hair": (206, 114, 60), "hair_shadow": (158, 80, 42), "hair_light": (240, 168, 110),
        "eye": (70, 150, 96), "eye_dark": (34, 86, 56),
        "top": (252, 246, 234), "top_shadow": (226, 214, 198),
        "outer": (201, 149, 108), "outer_dark": (160, 110, 76),
        "ribbon": (220, 70, 70),
    },
    "mio": {
        "skin": (255, 232, 218), "skin_shadow": (238, 198, 184),
        "hair": (56, 60, 100), "hair_shadow": (34, 36, 66), "hair_light": (100, 108, 158),
        "eye": (66, 116, 190), "eye_dark": (30, 56, 110),
        "top": (250, 250, 252), "top_shadow": (214, 218, 228),
        "outer": (62, 138, 150), "outer_dark": (40, 100, 112),
        "ribbon": (40, 52, 100),
    },
}

EXPRESSIONS = {
    "kaede": ("normal", "smile", "surprised", "sad"),
    "mio": ("normal", "smile", "troubled", "blush", "surprised"),
}


# -- body ----------------------------------------------------------------------

def _face_shape(pl):
    return pl.pts([(230, 90), (292, 112), (304, 176), (290, 224), (262, 256), (230, 270),
                   (198, 256), (170, 224), (156, 176), (168, 112)])


def _back_hair(a, pl, who, L):
    if who == "kaede":
        # a high ponytail swinging to her left, behind the head
        a.blob(pl.pts([(262, 92), (330, 70), (392, 110), (404, 200), (380, 300), (350, 360),
                       (336, 300), (350, 220), (330, 150), (290, 130)]), L["hair_shadow"])
        a.blob(pl.pts([(270, 96), (332, 84), (380, 120), (386, 200), (366, 280), (352, 320),
                       (348, 260), (356, 200), (336, 140)]), L["hair"])
        a.curve(pl.pts([(330, 100), (372, 150), (360, 260)]), L["hair_light"], pl.v(5))
        a.blob(pl.pts([(150, 150), (176, 96), (230, 74), (284, 96), (310, 150), (306, 240),
                       (230, 250), (154, 240)]), L["hair_shadow"])
    else:
        # long straight hair falling behind the shoulders
        a.blob(pl.pts([(140, 160), (160, 90), (230, 66), (300, 90), (320, 160), (338, 330),
                       (350, 520), (300, 540), (230, 420), (160, 540), (110, 520), (122, 330)]),
               L["hair_shadow"])


def _arm(a, pl, side, colour, shade):
    """An arm hanging beside the body, slightly away from the waist."""
    x = 230 + side * 100
    pts = [(x - side * 4, 310), (x + side * 26, 322), (x + side * 40, 380), (x + side * 40, 500),
           (x + side * 34, 640), (x + side * 4, 640), (x - side * 2, 500), (x - side * 10, 380)]
    a.blob(pl.pts(pts), colour, steps=10)
    a.curve(pl.pts([(x - side * 6, 390), (x - side * 0, 500), (x + side * 6, 640)]), shade, pl.v(3))


def _torso(a, pl, who, L):
    skin, shadow = L["skin"], L["skin_shadow"]
    a.rect(pl.box((212, 240, 248, 310)), skin)
    a.polygon(pl.pts([(212, 262), (248, 262), (248, 282), (230, 292), (212, 282)]), shadow)
    chest = [(150, 318), (196, 298), (230, 304), (264, 298), (310, 318), (322, 360), (300, 470),
             (296, 520), (306, 640), (154, 640), (164, 520), (160, 470), (138, 360)]
    if who == "kaede":
        # cream blouse with puffed sleeves, a milk-tea apron, a red bow
        for side in (-1, 1):
            _arm(a, pl, side, skin, shadow)
        a.blob(pl.pts(chest), L["top"], steps=10)
        for side in (-1, 1):
            cx = 230 + side * 108
            a.ellipse(pl.box((cx - 30, 300, cx + 30, 360)), fill=L["top"])
            a.curve(pl.pts([(cx - 24, 348), (cx, 360), (cx + 24, 348)]), L["top_shadow"], pl.v(3))
        a.polygon(pl.pts([(196, 298), (230, 330), (264, 298), (256, 294), (230, 316), (204, 294)]), L["top_shadow"])
        a.blob(pl.pts([(186, 372), (274, 372), (280, 470), (308, 640), (152, 640), (180, 470)]), L["outer"], steps=6)
        for side in (-1, 1):
            a.line(pl.pts([(230 + side * 40, 376), (230 + side * 64, 308)]), L["outer_dark"], pl.v(8))
        a.line(pl.pts([(172, 480), (288, 480)]), L["outer_dark"], pl.v(8))
        a.rrect(pl.box((200, 410, 260, 446)), pl.v(6), fill=L["outer_dark"])
        a.line(pl.pts([(206, 416), (254, 416)]), W.lighter(L["outer"], 0.2), pl.v(2))
        for side in (-1, 1):
            a.polygon(pl.pts([(230, 318), (230 + side * 30, 302), (230 + side * 34, 334)]), L["ribbon"])
        a.circle(*pl.p(230, 318), pl.v(8), fill=W.darker(L["ribbon"], 0.15))
        a.polygon(pl.pts([(226, 322), (214, 356), (224, 352)]), L["ribbon"])
        a.polygon(pl.pts([(234, 322), (246, 356), (236, 352)]), L["ribbon"])
    else:
        # white shirt, teal cardigan, navy ribbon tie
        for side in (-1, 1):
            _arm(a, pl, side, L["outer"], L["outer_dark"])
        a.blob(pl.pts(chest), L["outer"], steps=10)
        a.polygon(pl.pts([(198, 300), (230, 312), (262, 300), (250, 640), (210, 640)]), L["top"])
        a.polygon(pl.pts([(198, 300), (230, 312), (262, 300), (250, 296), (230, 304), (210, 296)]), L["top_shadow"])
        for side in (-1, 1):
            a.polygon(pl.pts([(230, 312), (230 + side * 32, 300), (230 + side * 22, 346)]), L["top"])
            a.line(pl.pts([(230 + side * 26, 330), (230 + side * 20, 640)]), L["outer_dark"], pl.v(3))
        a.polygon(pl.pts([(222, 316), (238, 316), (244, 372), (230, 386), (216, 372)]), L["ribbon"])
        a.rrect(pl.box((220, 310, 240, 324)), pl.v(4), fill=W.darker(L["ribbon"], 0.2))
        for y in (420, 480, 540):
            a.circle(*pl.p(256, y), pl.v(4), fill=W.lighter(L["outer"], 0.4))
        # hair falling in front of the shoulders
        for side in (-1, 1):
            x = 230 + side * 76
            a.blob(pl.pts([(x - 16, 220), (x + 16, 220), (x + side * 22 + 8, 380), (x + side * 12, 460),
                           (x - 10, 380)]), L["hair"], steps=10)
            a.curve(pl.pts([(x, 240), (x + side * 10, 330), (x + side * 8, 420)]), L["hair_light"], pl.v(3))


def _head(a, pl, who, L):
    for side in (-1, 1):
        ex = 230 + side * 74
        a.ellipse(pl.box((ex - 12, 176, ex + 12, 214)), fill=L["skin_shadow"])
    a.blob(_face_shape(pl), L["skin"], steps=14)
    # a soft shade under the fringe
    shade = a.layer()
    shade.blob(pl.pts([(160, 120), (230, 104), (300, 120), (296, 150), (230, 140), (164, 150)]),
               P.alpha(L["skin_shadow"], 170))
    a.over(shade, blur=pl.v(4))


def _front_hair(a, pl, who, L):
    h, d, lt = L["hair"], L["hair_shadow"], L["hair_light"]
    if who == "kaede":
        # swept bangs, parted to her right, with side locks and a hair tie
        a.blob(pl.pts([(150, 168), (150, 110), (190, 76), (240, 66), (290, 80), (316, 124), (314, 176),
                       (296, 142), (276, 118), (262, 150), (236, 118), (214, 152), (200, 128), (176, 160)]), h)
        a.blob(pl.pts([(150, 140), (162, 170), (170, 240), (156, 270), (144, 210)]), h, steps=10)
        a.blob(pl.pts([(312, 140), (302, 170), (296, 240), (310, 266), (318, 210)]), h, steps=10)
        a.curve(pl.pts([(186, 96), (230, 78), (282, 92)]), lt, pl.v(5))
        a.curve(pl.pts([(214, 152), (222, 128), (236, 118)]), d, pl.v(3))
        a.curve(pl.pts([(262, 150), (266, 130), (276, 118)]), d, pl.v(3))
        a.circle(*pl.p(300, 90), pl.v(11), fill=L["ribbon"])
        a.circle(*pl.p(300, 90), pl.v(5), fill=W.lighter(L["ribbon"], 0.35))
    else:
        # a straight fringe and a lantern-shaped hairpin
        a.blob(pl.pts([(148, 180), (150, 110), (190, 74), (230, 66), (270, 74), (310, 110), (312, 180),
                       (300, 152), (284, 151), (272, 149), (256, 151), (240, 149), (222, 151), (206, 149),
                       (190, 151), (172, 150), (160, 152)]), h)
        a.curve(pl.pts([(176, 98), (230, 80), (284, 98)]), lt, pl.v(5))
        for x in (206, 240, 272):
            a.line(pl.pts([(x, 120), (x + 2, 142)]), d, pl.v(2))
        x, y = pl.p(170, 118)
        s = pl.v(26)
        W.glyph_lantern(a, x, y, s, glow=False)


def draw_body(a, who, pl):
    L = LOOKS[who]
    _back_hair(a, pl, who, L)
    _torso(a, pl, who, L)
    _head(a, pl, who, L)
    _front_hair(a, pl, who, L)


# -- face ----------------------------------------------------------------------

def _eye(a, pl, who, L, cx, cy, side, open_=1.0, look=0.0, small=False):
    """An anime eye: almond white, iris with depth, lid line and lashes.
    open_ lowers the upper lid (1 open, 0.5 half); look shifts the iris."""
    w = 21 if who == "kaede" else 20
    top = (24 if who == "kaede" else 22) * open_
    bottom = 8
    tilt = -3 if who == "kaede" else 3       # outer corner up for Kaede, down for Mio
    outer = cx + side * w
    inner = cx - side * w
    shape = [(inner, cy), (cx - side * w * 0.5, cy - top * 0.92), (cx + side * w * 0.3, cy - top),
             (outer, cy + tilt - top * 0.35), (outer, cy + tilt), (cx + side * w * 0.3, cy + bottom),
             (cx - side * w * 0.4, cy + bottom * 0.8)]
    m = a.mask()
    m.blob(pl.pts(shape), 255, steps=10)
    a.paint(m, P.WHITE)
    iris = a.layer()
    ir = 11 if small else 15
    ix = cx + look * 7
    iris.gradient(pl.box((ix - ir, cy - top - 4, ix + ir, cy + bottom + 6)),
                  [(0, L["eye_dark"]), (0.55, L["eye"]), (1, W.lighter(L["eye"], 0.45))],
                  mask=iris.mask().ellipse(pl.box((ix - ir * 0.8, cy - 20, ix + ir * 0.8, cy + 14))))
    pr = 5 if small else 7
    iris.ellipse(pl.box((ix - pr, cy - 10, ix + pr, cy + 4)), fill=W.darker(L["eye_dark"], 0.4))
    iris.circle(*pl.p(ix + 5, cy - 10), pl.v(4.5), fill=P.WHITE)
    iris.circle(*pl.p(ix - 4, cy + 4), pl.v(2.2), fill=P.alpha(P.WHITE, 220))
    iris.clip(m)
    a.over(iris)
    lid = W.darker(L["hair_shadow"], 0.35)
    a.line(closed_top(pl, shape), lid, pl.v(4.2))
    a.line(pl.pts([(outer, cy + tilt - top * 0.3), (outer + side * 9, cy + tilt - top * 0.55)]), lid, pl.v(2.6))
    if who == "mio":
        a.line(pl.pts([(outer, cy + tilt - 2), (outer + side * 7, cy + tilt + 2)]), lid, pl.v(2))
    a.curve(pl.pts([(cx - side * w * 0.2, cy + bottom + 1), (cx + side * w * 0.6, cy + bottom)]), P.alpha(lid, 160), pl.v(1.6))


def closed_top(pl, shape):
    """The upper edge of an eye's white (its first four points), as a smooth
    line for the lid."""
    ring = closed_spline(pl.pts(shape), 10)
    return ring[:3 * 10 + 1]


def _closed_eye(a, pl, L, cx, cy, side, happy=True):
    lid = W.darker(L["hair_shadow"], 0.35)
    if happy:
        a.curve(pl.pts([(cx - 18, cy + 4), (cx, cy - 12), (cx + 18, cy + 4)]), lid, pl.v(4.4))
    else:
        a.curve(pl.pts([(cx - 18, cy - 2), (cx, cy + 6), (cx + 18, cy - 2)]), lid, pl.v(4))
    a.line(pl.pts([(cx + side * 18, cy + (4 if happy else -2)), (cx + side * 24, cy - (2 if happy else 6))]), lid, pl.v(2.4))


def _brows(a, pl, who, L, inner_dy, outer_dy, y=148):
    col = W.darker(L["hair_shadow"], 0.1)
    if who == "mio":
        # below her straight fringe, where dark brows still show
        y += 12
        col = W.darker(L["hair"], 0.1)
    for side in (-1, 1):
        cx = 230 + side * 36
        a.curve(pl.pts([(cx - side * 16, y + inner_dy), (cx, y - 4 + (inner_dy + outer_dy) / 2),
                        (cx + side * 18, y + outer_dy)]), col, pl.v(3.4))


def _blush(a, pl, strong=False):
    layer = a.layer()
    for side in (-1, 1):
        cx = 230 + side * 46
        layer.ellipse(pl.box((cx - 20, 206, cx + 20, 222)), fill=P.alpha((250, 140, 150), 150 if strong else 90))
    a.over(layer, blur=pl.v(4))
    if strong:
        for side in (-1, 1):
            cx = 230 + side * 46
            for k in (-8, 0, 8):
                a.line(pl.pts([(cx + k + 3, 208), (cx + k - 3, 219)]), P.alpha((220, 90, 110), 200), pl.v(1.8))


def _mouth(a, pl, kind):
    lip = (150, 70, 70)
    cx, cy = 230, 238
    if kind == "smile":
        a.curve(pl.pts([(cx - 12, cy - 3), (cx, cy + 6), (cx + 12, cy - 3)]), lip, pl.v(3))
    elif kind == "grin":
        a.blob(pl.pts([(cx - 16, cy - 4), (cx + 16, cy - 4), (cx + 9, cy + 10), (cx, cy + 13), (cx - 9, cy + 10)]),
               (170, 60, 70), steps=8)
        a.blob(pl.pts([(cx - 8, cy + 6), (cx + 8, cy + 6), (cx + 5, cy + 11), (cx - 5, cy + 11)]), (240, 130, 140), steps=6)
        a.line(pl.pts([(cx - 15, cy - 4), (cx + 15, cy - 4)]), (130, 50, 60), pl.v(2))
    elif kind == "o":
        a.ellipse(pl.box((cx - 7, cy - 6, cx + 7, cy + 10)), fill=(160, 60, 70))
        a.ellipse(pl.box((cx - 4, cy + 2, cx + 4, cy + 8)), fill=(236, 130, 140))
    elif kind == "frown":
        a.curve(pl.pts([(cx - 11, cy + 4), (cx, cy - 2), (cx + 11, cy + 4)]), lip, pl.v(3))
    elif kind == "wavy":
        a.curve(pl.pts([(cx - 12, cy + 1), (cx - 6, cy - 3), (cx, cy + 2), (cx + 6, cy - 3), (cx + 12, cy + 1)]),
                lip, pl.v(2.6), steps=40)
    elif kind == "small":
        a.curve(pl.pts([(cx - 6, cy), (cx, cy + 2), (cx + 6, cy)]), lip, pl.v(2.6))
    else:
        a.line(pl.pts([(cx - 9, cy), (cx + 9, cy)]), lip, pl.v(2.6))


def draw_face(a, who, expr, pl):
    L = LOOKS[who]
    ey = 192
    a.line(pl.pts([(231, 214), (228, 220)]), P.alpha(L["skin_shadow"], 255), pl.v(2.4))
    if who == "kaede":
        if expr == "normal":
            _brows(a, pl, who, L, 0, -2)
            for s in (-1, 1):
                _eye(a, pl, who, L, 230 + s * 36, ey, s)
            _blush(a, pl)
            _mouth(a, pl, "smile")
        elif expr == "smile":
            _brows(a, pl, who, L, -2, -4)
            for s in (-1, 1):
                _closed_eye(a, pl, L, 230 + s * 36, ey, s)
            _blush(a, pl, False)
            _mouth(a, pl, "grin")
        elif expr == "surprised":
            _brows(a, pl, who, L, -10, -10, y=142)
            for s in (-1, 1):
                _eye(a, pl, who, L, 230 + s * 36, ey - 2, s, open_=1.15, small=True)
            _mouth(a, pl, "o")
        elif expr == "sad":
            _brows(a, pl, who, L, -8, 6)
            for s in (-1, 1):
                _eye(a, pl, who, L, 230 + s * 36, ey + 2, s, open_=0.62, look=0.0)
            _mouth(a, pl, "frown")
    else:
        if expr == "normal":
            _brows(a, pl, who, L, 2, 0)
            for s in (-1, 1):
                _eye(a, pl, who, L, 230 + s * 36, ey, s, open_=0.85)
            _mouth(a, pl, "small")
        elif expr == "smile":
            _brows(a, pl, who, L, -2, -2)
            for s in (-1, 1):
                _closed_eye(a, pl, L, 230 + s * 36, ey + 2, s)
            _blush(a, pl)
            _mouth(a, pl, "smile")
        elif expr == "troubled":
            _brows(a, pl, who, L, -9, 6)
            for s in (-1, 1):
                _eye(a, pl, who, L, 230 + s * 36, ey + 2, s, open_=0.7, look=-0.4)
            _mouth(a, pl, "wavy")
        elif expr == "blush":
            _brows(a, pl, who, L, -4, 2)
            for s in (-1, 1):
                _eye(a, pl, who, L, 230 + s * 36, ey + 1, s, open_=0.72, look=0.8)
            _blush(a, pl, True)
            _mouth(a, pl, "small")
        elif expr == "surprised":
            _brows(a, pl, who, L, -10, -8, y=142)
            for s in (-1, 1):
                _eye(a, pl, who, L, 230 + s * 36, ey - 2, s, open_=1.2, small=True)
            _mouth(a, pl, "o")


# -- pictures -------------------------------------------------------------------

def body(who):
    a = Art(CW, CH, 3)
    draw_body(a, who, Place())
    return a.result()


def face(who, expr):
    a = Art(CW, CH, 3)
    draw_face(a, who, expr, Place())
    return a.result()


def figure(a, who, expr, pl):
    draw_body(a, who, pl)
    draw_face(a, who, expr, pl)


def jobs():
    out = []
    base = "common/asset/image/chara/"
    for who, exprs in EXPRESSIONS.items():
        out.append(Job(base + "%s_body.webp" % who, body, (who,), lossless=False, quality=88))
        for e in exprs:
            out.append(Job(base + "%s_face_%s.webp" % (who, e), face, (who, e)))
    return out

