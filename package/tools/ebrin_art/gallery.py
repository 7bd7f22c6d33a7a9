"""Pictures of the galleries and the title: album illustrations and their
thumbnails, the timeline's round pictures, the lineup icons of the two
other titles that the server lists, and the title card.

Carousel items are scaled so that the front one is about half the screen
high whatever their size, so their pictures are drawn at that size: 360 x 360
for album and timeline pictures (circles of radius 150 with a ring), 320 x 320
for the lineup icons.
"""

import functools
import random

from PIL import Image, ImageFilter

from . import characters as C
from . import palette as P
from . import scenery as S
from . import texts as T
from . import widgets as W
from .canvas import Art
from .job import Job, localized

CIRCLE = 360
R = 150


@functools.lru_cache(maxsize=None)
def background(name, time):
    return {"town": S.town, "shop": S.shop, "pier": S.pier}[name](time)


def screen(name, time, blur=0.0):
    """A background cut to the 1136 x 640 screen."""
    im = S.crop_center(background(name, time), 1136, 640)
    if blur:
        im = im.filter(ImageFilter.GaussianBlur(blur))
    return im.convert("RGBA")


# -- album illustrations ------------------------------------------------------

def cg_tea():
    """Kaede pours the house milk tea (chapter 2)."""
    a = Art(1136, 640, 2)
    a.im.paste(screen("shop", "day", 3).resize(a.im.size, Image.LANCZOS))
    a.gradient((0, 0, 1136, 640), [(0, (255, 240, 210, 40)), (1, (120, 70, 40, 60))])
    C.figure(a, "kaede", "smile", C.Place(760 - 230 * 1.5, 40, 1.5))
    # the cup in front, steaming
    cx, cy = 330, 500
    a.glow(cx, cy - 40, 260, P.alpha(P.LANTERN, 90))
    steam = a.layer()
    for k, dx in enumerate((-40, 0, 40)):
        steam.curve([(cx + dx, cy - 120), (cx + dx - 30, cy - 190), (cx + dx + 26, cy - 250), (cx + dx - 10, cy - 320)],
                    P.alpha(P.WHITE, 150), 14)
    a.over(steam, blur=6)
    a.ellipse((cx - 170, cy + 80, cx + 170, cy + 130), fill=P.alpha((90, 50, 30), 90))
    a.ellipse((cx - 190, cy + 60, cx + 190, cy + 120), fill=P.CREAM)
    a.blob([(cx - 130, cy - 110), (cx + 130, cy - 110), (cx + 112, cy + 30), (cx + 60, cy + 86), (cx - 60, cy + 86),
            (cx - 112, cy + 30)], P.CREAM, steps=12)
    a.arc((cx + 90, cy - 70, cx + 190, cy + 20), -80, 100, P.CREAM, 22)
    a.ellipse((cx - 130, cy - 136, cx + 130, cy - 84), fill=W.darker(P.CREAM, 0.08))
    a.ellipse((cx - 116, cy - 128, cx + 116, cy - 92), fill=P.MILK)
    a.ellipse((cx - 70, cy - 120, cx + 30, cy - 100), fill=P.alpha(P.WHITE, 120))
    for x in (cx - 80, cx, cx + 80):
        a.line([(x - 10, cy - 30), (x + 10, cy - 30)], P.alpha(P.CORAL, 200), 6)
    return a.result()


def cg_lantern():
    """Mio shows the twelfth lantern at dusk (chapter 3)."""
    a = Art(1136, 640, 2)
    a.im.paste(screen("pier", "evening", 4).resize(a.im.size, Image.LANCZOS))
    a.gradient((0, 0, 1136, 640), [(0, (40, 20, 60, 30)), (1, (30, 10, 40, 110))])
    C.figure(a, "mio", "smile", C.Place(568 - 230 * 1.5, 0, 1.5))
    warm = a.layer()
    warm.glow(568, 470, 420, P.alpha(P.LANTERN, 120))
    a.over(warm)
    W.box_lantern(a, 568, 560, 150, lit=True)
    return a.result()


def sitter(a, x, y, s, hair, style):
    """A reader of the lanterns, seen from behind, sitting on the pier."""
    dark = W.darker(hair, 0.1)
    a.blob([(x - 34 * s, y + 10 * s), (x - 26 * s, y - 40 * s), (x, y - 50 * s), (x + 26 * s, y - 40 * s),
            (x + 34 * s, y + 10 * s), (x + 30 * s, y + 70 * s), (x - 30 * s, y + 70 * s)], (24, 26, 50), steps=8)
    a.circle(x, y - 74 * s, 28 * s, fill=dark)
    if style == "ponytail":
        a.blob([(x + 14 * s, y - 96 * s), (x + 44 * s, y - 80 * s), (x + 40 * s, y - 30 * s), (x + 26 * s, y - 50 * s)], dark)
    elif style == "long":
        a.blob([(x - 28 * s, y - 80 * s), (x + 28 * s, y - 80 * s), (x + 30 * s, y - 10 * s), (x - 30 * s, y - 10 * s)], dark)
    a.glow(x, y - 90 * s, 40 * s, P.alpha(P.LANTERN, 40))


def cg_sea():
    """Twelve lanterns drift out over the bay; three friends on the pier."""
    a = Art(1136, 640, 2)
    a.im.paste(S.pier("night", False, 1136, 640).resize(a.im.size, Image.LANCZOS))
    S.floating_lanterns(a, int(640 * 0.47), 12, seed=9, scale=1.35, right=0.95)
    a.gradient((0, 460, 1136, 640), [(0, (10, 10, 30, 0)), (1, (10, 10, 30, 200))])
    a.polygon([(300, 640), (380, 560), (900, 560), (1000, 640)], (40, 34, 56))
    a.line([(380, 560), (900, 560)], (70, 60, 84), 4)
    for x, hair, style in ((500, (180, 100, 56), "ponytail"), (640, (80, 70, 70), "short"), (780, (40, 44, 80), "long")):
        sitter(a, x, 540, 1.35, hair, style)
    return a.result()


CGS = {"tea": cg_tea, "lantern": cg_lantern, "sea": cg_sea}
THUMB_FOCUS = {"tea": (640, 330, 600), "lantern": (568, 300, 560), "sea": (640, 420, 520)}


def _ring(a, im):
    """A round picture with a cream ring and a soft shadow, 360 x 360."""
    c = CIRCLE / 2
    m = a.mask().circle(c, c, R + 10)
    a.shadow(m, (0, 0, 0, 120), 8, (0, 5))
    a.circle(c, c, R + 10, fill=P.CREAM)
    inner = a.mask().circle(c, c, R)
    a.paint(inner, im)
    a.circle(c, c, R, outline=P.CARAMEL, width=4)
    a.circle(c, c, R + 10, outline=P.alpha(P.CARAMEL, 160), width=2)


def _disc(im, cx, cy, side, ss):
    """The square of ``side`` pixels of a picture around (cx, cy), scaled to
    fill the circle, as a picture of the ring's size in device pixels."""
    crop = im.crop((int(cx - side / 2), int(cy - side / 2), int(cx + side / 2), int(cy + side / 2)))
    full = Image.new("RGBA", (CIRCLE * ss, CIRCLE * ss), (0, 0, 0, 0))
    d = int(2 * R * ss)
    full.paste(crop.resize((d, d), Image.LANCZOS), (int((CIRCLE / 2 - R) * ss),) * 2)
    return full


def thumbnail(kind):
    a = Art(CIRCLE, CIRCLE, 2)
    cx, cy, k = THUMB_FOCUS[kind]
    _ring(a, _disc(CGS[kind](), cx, cy, k, 2))
    return a.result()


def locked():
    """An album picture not unlocked yet."""
    a = Art(CIRCLE, CIRCLE, 3)
    c = CIRCLE / 2
    g = Art(CIRCLE, CIRCLE, 3)
    g.gradient((0, 0, CIRCLE, CIRCLE), [(0, (70, 62, 92)), (1, (34, 30, 52))])
    W.waves(g, (0, 0, CIRCLE, CIRCLE), P.alpha(P.WHITE, 22), r=26, width=2)
    _ring(a, g.im)
    W.padlock(a, c, c - 6, 120, P.alpha(P.CREAM, 235))
    return a.result()


# -- timeline pictures -----------------------------------------------------------

SCENES = {
    "town_day": ("town", "day", 760, 330, 600),
    "shop_day": ("shop", "day", 420, 320, 600),
    "pier_evening": ("pier", "evening", 620, 320, 600),
    "pier_night": ("pier", "night", 400, 360, 560),
}


def tl_scene(key):
    name, time, cx, cy, k = SCENES[key]
    a = Art(CIRCLE, CIRCLE, 2)
    _ring(a, _disc(screen(name, time), cx, cy, k, 2))
    return a.result()


def tl_chara(who, expr):
    """A heroine's bust inside the timeline circle, see-through around it."""
    a = Art(CIRCLE, CIRCLE, 3)
    fig = a.layer()
    C.figure(fig, who, expr, C.Place(180 - 230 * 0.9, 190 - 178 * 0.9, 0.9))
    fig.clip(a.mask().circle(CIRCLE / 2, CIRCLE / 2, R - 2))
    a.over(fig)
    return a.result()


def tl_ribbon(lang, key):
    """Banner across the lower part of a timeline circle."""
    a = Art(CIRCLE, CIRCLE, 3)
    one, two = T.CHAPTERS[key][lang]
    if key == "choice":
        W.raised(a, (196, 36, 340, 86), 24, P.CORAL, False, depth=4)
        W.label(a, (268, 59), one, lang, 26, P.WHITE, max_w=128, shadow=(120, 40, 20, 120))
        return a.result()
    y0, y1 = 250, 332
    m = a.mask()
    m.polygon([(14, y0), (346, y0), (332, (y0 + y1) / 2), (346, y1), (14, y1), (28, (y0 + y1) / 2)], 255)
    a.shadow(m, (0, 0, 0, 110), 4, (0, 3))
    a.gradient((0, y0, CIRCLE, y1), [(0, P.CORAL_LIGHT), (1, P.CORAL)], mask=m)
    a.line([(40, y0 + 6), (320, y0 + 6)], P.alpha(P.WHITE, 140), 1.5)
    W.label(a, (180, y0 + 26), one, lang, 22, P.CREAM, max_w=260, shadow=(120, 40, 20, 120))
    W.label(a, (180, y0 + 57), two, lang, 26, P.WHITE, max_w=290, shadow=(120, 40, 20, 140))
    return a.result()


# -- the lineup of other titles ---------------------------------------------------

def _icon_frame(a, paint):
    m = a.mask().rrect((8, 8, 312, 312), 56)
    a.shadow(m, (0, 0, 0, 130), 6, (0, 4))
    paint(a, m)
    a.rrect((8, 8, 312, 312), 56, outline=P.alpha(P.WHITE, 170), width=4)


def lineup_harbor():
    """"Lanterns of the Quiet Harbor": a lighthouse and a lantern boat."""
    a = Art(320, 320, 3)

    def paint(a, m):
        art = Art(320, 320, 3)
        art.gradient((0, 0, 320, 320), [(0, (24, 40, 86)), (0.62, (70, 110, 160)), (1, (244, 190, 150))])
        art.polygon([(214, 64), (320, 24), (320, 110)], P.alpha((255, 246, 200), 120))
        art.rect((200, 74, 228, 214), P.WHITE)
        for y in (104, 144, 184):
            art.rect((200, y, 228, y + 14), P.CORAL_DARK)
        art.polygon([(194, 74), (214, 48), (234, 74)], P.CORAL_DARK)
        art.circle(214, 64, 10, fill=(255, 240, 170))
        art.glow(214, 64, 44, P.alpha((255, 240, 170), 200))
        art.gradient((0, 212, 320, 320), [(0, (40, 70, 120)), (1, (20, 30, 60))])
        for y in range(222, 320, 12):
            art.line([(20 + (y * 7) % 60, y), (70 + (y * 7) % 60, y)], P.alpha(P.WHITE, 60), 2)
        art.polygon([(40, 240), (140, 240), (126, 262), (54, 262)], (30, 36, 60))
        W.glyph_lantern(art, 90, 214, 40)
        f = art.font("en", 30, True, "serif")
        art.soft_text((160, 288), "Quiet Harbor", f, P.CREAM, shadow=(0, 0, 0, 170))
        a.paint(m, art.im)
    _icon_frame(a, paint)
    return a.result()


def lineup_academy():
    """"Starfall Academy": shooting stars over a school's clock tower."""
    a = Art(320, 320, 3)

    def paint(a, m):
        art = Art(320, 320, 3)
        art.gradient((0, 0, 320, 320), [(0, (34, 24, 80)), (0.7, (110, 70, 150)), (1, (240, 150, 170))])
        rng = random.Random(5)
        for _ in range(50):
            art.circle(rng.uniform(0, 320), rng.uniform(0, 200), rng.uniform(1, 2.6), fill=P.alpha(P.WHITE, rng.randint(120, 230)))
        for x, y, l in ((250, 40, 90), (190, 70, 60), (290, 110, 70)):
            art.line([(x, y), (x - l, y + l * 0.55)], P.alpha((255, 240, 200), 150), 3)
            art.polygon(W.star_path(x, y, 9, 4), (255, 240, 200))
        body = (42, 34, 70)
        art.rect((40, 180, 280, 260), body)
        art.rect((130, 110, 190, 260), body)
        art.polygon([(122, 112), (160, 70), (198, 112)], body)
        art.circle(160, 140, 16, fill=(250, 230, 170))
        art.line([(160, 140), (160, 130)], body, 3)
        art.line([(160, 140), (168, 144)], body, 3)
        for x in range(56, 270, 30):
            if not 124 < x < 196:
                art.rect((x, 198, x + 14, 218), P.alpha(P.LANTERN, 230))
        f = art.font("en", 28, True, "serif")
        art.soft_text((160, 288), "Starfall Academy", f, P.WHITE, shadow=(0, 0, 0, 170))
        a.paint(m, art.im)
    _icon_frame(a, paint)
    return a.result()


# -- title card --------------------------------------------------------------------

def title(lang):
    """The title card, 1136 x 640, laid over the title background: the title
    on the left, the two heroines on the right."""
    a = Art(1136, 640, 2)
    C.figure(a, "mio", "smile", C.Place(1000 - 230 * 1.0, 110, 1.0))
    C.figure(a, "kaede", "smile", C.Place(790 - 230 * 1.05, 150, 1.05))
    fade = a.layer()
    fade.gradient((0, 420, 1136, 640), [(0, (20, 22, 50, 0)), (1, (20, 22, 50, 255))])
    a.over(fade)
    for x, y, s in ((90, 120, 50), (520, 80, 34), (450, 470, 40), (150, 500, 30)):
        W.box_lantern(a, x, y, s)
    one, two = T.TITLE[lang]
    big = a.fit(lang, one, 92 if lang == "en" else 96, 540, True, "serif")
    small = a.font(lang, 46 if lang == "en" else 28, True, "serif")
    glow = a.layer()
    glow.text((310, 240), one, big, P.alpha(P.LANTERN, 255))
    a.over(glow, blur=12)
    a.soft_text((310, 240), one, big, P.CREAM, shadow=(20, 10, 40, 200), blur=4, offset=(0, 4))
    a.line([(130, 312), (490, 312)], P.alpha(P.GOLD, 230), 3)
    a.soft_text((310, 360), two, small, P.GOLD if lang == "en" else P.CREAM, shadow=(20, 10, 40, 200), blur=3)
    return a.result()


def jobs():
    out = []
    al = "common/asset/image/album/"
    for kind, make in CGS.items():
        out.append(Job(al + "cg_%s.webp" % kind, make, lossless=False, quality=86))
        out.append(Job(al + "thumb_%s.webp" % kind, thumbnail, (kind,), lossless=False, quality=88))
    out.append(Job("common/common_ui/circle_side_album_locked.webp", locked, lossless=False, quality=90))
    tl = "common/asset/image/timeline/"
    for key in SCENES:
        out.append(Job(tl + "scene_%s.webp" % key, tl_scene, (key,), lossless=False, quality=88))
    for who, expr in (("kaede", "smile"), ("mio", "smile")):
        out.append(Job(tl + "bust_%s.webp" % who, tl_chara, (who, expr), lossless=False, quality=90))
    for key in T.CHAPTERS:
        for lang in T.LANGS:
            out.append(Job(localized("asset/image/timeline/ribbon_%s.webp" % key, lang), tl_ribbon, (lang, key)))
    # the two titles that the server's seed lists in the lineup
    out.append(Job("lineup/lineup_1.webp", lineup_harbor, lossless=False, quality=90))
    out.append(Job("lineup/lineup_2.webp", lineup_academy, lossless=False, quality=90))
    for lang in T.LANGS:
        out.append(Job(localized("project/rn_tolvan/title.webp", lang), title, (lang,), lossless=False, quality=88))
    return out

