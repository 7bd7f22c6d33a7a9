"""Shared looks of the interface: cards, raised buttons, glyphs, patterns."""

import math

from . import palette as P


def darker(c, t=0.18):
    return P.mix(c, (0, 0, 0), t)


def lighter(c, t=0.25):
    return P.mix(c, (255, 255, 255), t)


def card(a, box, r, fill=P.CREAM, border=P.CARAMEL, width=3, shadow=(0, 0, 0, 70), blur=5, inner=True):
    """A rounded card with a soft shadow, a border and a faint inner line."""
    if shadow:
        m = a.mask().rrect(box, r)
        a.shadow(m, shadow, blur, (0, 3))
    x0, y0, x1, y1 = box
    a.rrect(box, r, fill=fill)
    if inner:
        top = P.alpha(P.WHITE, 110)
        a.rrect((x0 + width + 3, y0 + width + 3, x1 - width - 3, y1 - width - 3), max(1, r - width - 3),
                outline=top, width=1.5)
    if border:
        a.rrect(box, r, outline=border, width=width)
    return a


def paper(a, box, r, band, width=4, blur=6, rim=True):
    """The cream card of notices and panels: a caramel border, the sea
    pattern along its bottom (``band`` high) and a faint inner rim."""
    x0, y0, x1, y1 = box
    card(a, box, r, fill=P.CREAM, border=P.CARAMEL, width=width, blur=blur)
    waves(a, (x0 + 16, y1 - band, x1 - 16, y1 - 10), P.alpha(P.MILK, 150), r=max(14, band * 0.5))
    if rim:
        a.rrect((x0 + 10, y0 + 10, x1 - 10, y1 - 10), r - 8, outline=P.alpha(P.CARAMEL, 90), width=1.5)
    return a


def raised(a, box, r, color, pressed, depth=5):
    """A raised button face on a darker rim; pressed sinks it into the rim.
    Returns the face box (where content goes)."""
    x0, y0, x1, y1 = box
    m = a.mask().rrect((x0, y0 + 2, x1, y1), r)
    a.shadow(m, (0, 0, 0, 45 if pressed else 80), 2.5 if pressed else 4, (0, 1 if pressed else 3))
    a.rrect(box, r, fill=darker(color, 0.28))
    sink = depth - 1 if pressed else 0
    face = (x0, y0 + sink, x1, y1 - depth + sink)
    if pressed:
        top, bottom = darker(color, 0.12), darker(color, 0.02)
    else:
        top, bottom = lighter(color, 0.28), color
    fm = a.mask().rrect(face, r)
    a.gradient(face, [(0, top), (1, bottom)], mask=fm)
    fx0, fy0, fx1, fy1 = face
    if pressed:
        # an inner shadow along the top edge reads as "pushed in"
        inner = a.layer()
        inner.rrect(face, r, outline=P.alpha((0, 0, 0), 70), width=3)
        inner.clip(fm)
        a.over(inner, blur=1.5)
    else:
        gloss = a.mask().rrect((fx0 + 4, fy0 + 3, fx1 - 4, fy0 + (fy1 - fy0) * 0.48), max(1, r - 4))
        a.paint(gloss, P.alpha(P.WHITE, 60))
    return face


def disc(a, cx, cy, r, color, pressed, depth=5):
    """A raised round button; returns the face centre and radius."""
    m = a.mask().circle(cx, cy + 2, r)
    a.shadow(m, (0, 0, 0, 45 if pressed else 80), 2.5 if pressed else 4, (0, 1 if pressed else 3))
    a.circle(cx, cy, r, fill=darker(color, 0.28))
    sink = depth - 1 if pressed else 0
    fcy = cy - depth / 2.0 + sink
    fr = r - depth / 2.0
    fm = a.mask().circle(cx, fcy, fr)
    if pressed:
        a.gradient((cx - fr, fcy - fr, cx + fr, fcy + fr), [(0, darker(color, 0.14)), (1, darker(color, 0.02))], mask=fm)
        inner = a.layer()
        inner.circle(cx, fcy, fr, outline=P.alpha((0, 0, 0), 70), width=3)
        inner.clip(fm)
        a.over(inner, blur=1.5)
    else:
        a.gradient((cx - fr, fcy - fr, cx + fr, fcy + fr), [(0, lighter(color, 0.3)), (1, color)], mask=fm)
        gloss = a.mask().ellipse((cx - fr * 0.72, fcy - fr * 0.9, cx + fr * 0.72, fcy - fr * 0.05))
        a.paint(gloss, P.alpha(P.WHITE, 55))
    return cx, fcy, fr


def label(a, xy, text, lang, size, fill=P.INK, max_w=None, bold=True, anchor="mm", family="sans", shadow=None):
    f = a.fit(lang, text, size, max_w, bold, family) if max_w else a.font(lang, size, bold, family)
    if shadow:
        a.soft_text(xy, text, f, fill, anchor, shadow=shadow, blur=1.5, offset=(0, 1.5))
    else:
        a.text(xy, text, f, fill, anchor)
    return a


def waves(a, box, color, r=26, width=1.6):
    """Seigaiha: rows of concentric arcs, the sea pattern of the town."""
    x0, y0, x1, y1 = box
    layer = a.layer()
    row = 0
    y = y0
    while y < y1 + r:
        off = 0 if row % 2 == 0 else r
        x = x0 - r + off
        while x < x1 + r:
            for k in (1.0, 0.7, 0.4):
                rr = r * k
                layer.arc((x - rr, y - rr, x + rr, y + rr), 180, 360, color, width)
            x += 2 * r
        y += r * 0.5
        row += 1
    clip = a.mask().rect(box, 255)
    layer.clip(clip)
    a.over(layer)
    return a


# -- glyphs (drawn in a square box) -----------------------------------------

def glyph_check(a, cx, cy, s, color, width=None):
    w = width or s * 0.16
    a.line([(cx - s * 0.36, cy + s * 0.02), (cx - s * 0.1, cy + s * 0.28), (cx + s * 0.38, cy - s * 0.26)], color, w)


def glyph_cross(a, cx, cy, s, color, width=None):
    w = width or s * 0.15
    d = s * 0.3
    a.line([(cx - d, cy - d), (cx + d, cy + d)], color, w)
    a.line([(cx - d, cy + d), (cx + d, cy - d)], color, w)


def glyph_arrow(a, cx, cy, s, color):
    w = s * 0.14
    a.line([(cx - s * 0.34, cy), (cx + s * 0.26, cy)], color, w)
    a.line([(cx + s * 0.02, cy - s * 0.26), (cx + s * 0.3, cy), (cx + s * 0.02, cy + s * 0.26)], color, w)


def glyph_jewel(a, cx, cy, s, base=P.TEAL, light=P.TEAL_LIGHT):
    """A cut gem: a crown of facets over a pointed pavilion."""
    top = cy - s * 0.3
    mid = cy - s * 0.08
    bottom = cy + s * 0.42
    hw = s * 0.46
    a.polygon([(cx - hw * 0.55, top), (cx + hw * 0.55, top), (cx + hw, mid), (cx, bottom), (cx - hw, mid)], darker(base, 0.2))
    a.polygon([(cx - hw * 0.55, top), (cx + hw * 0.55, top), (cx + hw * 0.7, mid), (cx - hw * 0.7, mid)], light)
    a.polygon([(cx - hw * 0.7, mid), (cx + hw * 0.7, mid), (cx, bottom)], base)
    a.polygon([(cx - hw, mid), (cx - hw * 0.7, mid), (cx, bottom)], darker(base, 0.1))
    a.polygon([(cx - hw * 0.2, top + 2), (cx + hw * 0.05, top + 2), (cx - hw * 0.2, mid - 2)], P.alpha(P.WHITE, 190))


def glyph_lantern(a, cx, cy, s, body=P.LANTERN, glow=True):
    """A round paper lantern with a cap and a tassel."""
    if glow:
        a.glow(cx, cy, s * 0.9, P.alpha(P.LANTERN, 150))
    a.rrect((cx - s * 0.16, cy - s * 0.46, cx + s * 0.16, cy - s * 0.34), s * 0.03, fill=P.CARAMEL_DARK)
    a.rrect((cx - s * 0.16, cy + s * 0.34, cx + s * 0.16, cy + s * 0.46), s * 0.03, fill=P.CARAMEL_DARK)
    a.ellipse((cx - s * 0.34, cy - s * 0.38, cx + s * 0.34, cy + s * 0.38), fill=body)
    for k in (-0.5, 0.0, 0.5):
        a.arc((cx - s * 0.34 * abs(k) - 1, cy - s * 0.38, cx + s * 0.34 * abs(k) + 1, cy + s * 0.38),
              0, 360, darker(body, 0.12), s * 0.02)
    for t in (-0.2, 0.0, 0.2):
        a.line([(cx - s * 0.32 * math.cos(math.asin(t / 0.38)), cy + s * t),
                (cx + s * 0.32 * math.cos(math.asin(t / 0.38)), cy + s * t)], darker(body, 0.12), s * 0.018)
    a.line([(cx, cy + s * 0.46), (cx, cy + s * 0.58)], P.CORAL_DARK, s * 0.04)


def glyph_fish(a, cx, cy, s, body=P.CORAL, lamp=P.LANTERN):
    """The studio's mark: a round little fish carrying a lantern."""
    a.glow(cx + s * 0.36, cy - s * 0.34, s * 0.3, P.alpha(lamp, 170))
    a.curve([(cx + s * 0.05, cy - s * 0.2), (cx + s * 0.25, cy - s * 0.55), (cx + s * 0.36, cy - s * 0.3)], darker(body, 0.2), s * 0.05)
    a.circle(cx + s * 0.36, cy - s * 0.26, s * 0.09, fill=lamp)
    a.polygon([(cx - s * 0.26, cy), (cx - s * 0.5, cy - s * 0.2), (cx - s * 0.46, cy + s * 0.22)], darker(body, 0.12))
    a.ellipse((cx - s * 0.34, cy - s * 0.24, cx + s * 0.3, cy + s * 0.24), fill=body)
    a.ellipse((cx - s * 0.16, cy + s * 0.02, cx + s * 0.22, cy + s * 0.2), fill=lighter(body, 0.45))
    a.circle(cx + s * 0.12, cy - s * 0.06, s * 0.055, fill=P.INK)
    a.circle(cx + s * 0.135, cy - s * 0.075, s * 0.018, fill=P.WHITE)


def star_path(cx, cy, r_out, r_in, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        ang = math.radians(rot + i * 180.0 / points)
        pts.append((cx + r * math.cos(ang), cy + r * math.sin(ang)))
    return pts




def box_lantern(a, cx, cy, s, lit=True):
    """The festival lantern: a cube of washi on a wooden frame, with waves cut
    into its side so that the light spills out."""
    if lit:
        a.glow(cx, cy, s * 2.4, P.alpha(P.LANTERN, 150))
    wood = P.CARAMEL_DARK
    paper_top, paper_bottom = ((255, 240, 200), (255, 200, 120)) if lit else ((246, 240, 226), (226, 216, 196))
    box = (cx - s * 0.5, cy - s * 0.55, cx + s * 0.5, cy + s * 0.55)
    a.gradient(box, [(0, paper_top), (1, paper_bottom)])
    for k in range(3):
        y = cy - s * 0.25 + k * s * 0.25
        for j in range(-1, 2):
            x = cx + j * s * 0.28
            a.arc((x - s * 0.1, y - s * 0.08, x + s * 0.1, y + s * 0.08), 180, 360,
                  (255, 255, 240) if lit else darker(paper_bottom, 0.1), max(1.0, s * 0.03))
    for x in (box[0], box[2]):
        a.rect((x - s * 0.04, box[1] - s * 0.04, x + s * 0.04, box[3] + s * 0.04), wood)
    a.rect((box[0] - s * 0.06, box[1] - s * 0.08, box[2] + s * 0.06, box[1]), wood)
    a.rect((box[0] - s * 0.06, box[3], box[2] + s * 0.06, box[3] + s * 0.08), wood)
    a.rect((cx - s * 0.02, box[1] - s * 0.2, cx + s * 0.02, box[1] - s * 0.08), wood)
    if lit:
        a.glow(cx, cy + s * 0.1, s * 0.5, P.alpha((255, 250, 220), 200))


def padlock(a, cx, cy, s, color=P.CREAM):
    a.arc((cx - s * 0.26, cy - s * 0.56, cx + s * 0.26, cy - s * 0.02), 180, 360, color, s * 0.1)
    a.line([(cx - s * 0.26, cy - s * 0.29), (cx - s * 0.26, cy - s * 0.05)], color, s * 0.1, round_caps=False)
    a.line([(cx + s * 0.26, cy - s * 0.29), (cx + s * 0.26, cy - s * 0.05)], color, s * 0.1, round_caps=False)
    a.rrect((cx - s * 0.4, cy - s * 0.08, cx + s * 0.4, cy + s * 0.48), s * 0.08, fill=color)
    a.circle(cx, cy + s * 0.16, s * 0.07, fill=P.PLUM)
    a.line([(cx, cy + s * 0.18), (cx, cy + s * 0.32)], P.PLUM, s * 0.05)
