"""Interface pictures: common_ui/ (shared) and ui/ (text pictures per language).

Sizes follow how the reader places each picture on the 1136 x 640 design
screen; the docstring of each picture says where it is shown.
"""

import math

from . import palette as P
from . import texts as T
from . import widgets as W
from .canvas import Art
from .job import Job, localized


def both(make, path, *args, **kw):
    """A job for the normal and the pressed ("_on") look of a picture."""
    stem, ext = path.rsplit(".", 1)
    on = kw.pop("on", "_on")
    return [Job(path, make, args + (False,), **kw), Job(stem + on + "." + ext, make, args + (True,), **kw)]


def per_lang(make, path, *args, **kw):
    return [Job(localized(path, lang), make, (lang,) + args, **kw) for lang in T.LANGS]


def per_lang_both(make, path, *args, **kw):
    out = []
    for lang in T.LANGS:
        out += both(make, localized(path, lang), lang, *args, **kw)
    return out


# -- text window, choices, backdrops ---------------------------------------

# The name tab of the text window's frame, in the picture's pixels (left, top,
# right, bottom); the package tests read the speakers' contrast on it there.
NAME_TAB = (16, 14, 384, 70)

def frame():
    """Text window frame, 960 x 280, anchored at the bottom centre. The name
    tab sits where the speaker label is drawn (top left), the body under the
    text label. The tab is dark, so that the speakers' light colours read on
    it as they do on the dark backlog; it is wide enough for a ten-character
    name before its lantern, and tall enough for a Latin or a Japanese name,
    on a 16:9 screen and on a 4:3 one (where the reader scales the frame to
    the screen's width): it overlaps the top of the body a little."""
    a = Art(960, 280, 3)
    body = (6, 62, 954, 274)
    m = a.mask().rrect(body, 26)
    a.shadow(m, (20, 10, 30, 90), 8, (0, 4))
    a.gradient(body, [(0, P.alpha(P.CREAM, 238)), (1, P.alpha(P.PAPER, 238))], mask=m)
    W.waves(a, (body[0] + 10, 200, body[2] - 10, body[3] - 8), P.alpha(P.MILK, 120), r=22, width=1.4)
    a.rrect(body, 26, outline=P.CARAMEL, width=3)
    a.rrect((body[0] + 8, body[1] + 8, body[2] - 8, body[3] - 8), 19, outline=P.alpha(P.CARAMEL, 90), width=1.5)
    tab = NAME_TAB
    tm = a.mask().rrect(tab, 20)
    a.shadow(tm, (20, 10, 30, 90), 4, (0, 2))
    a.gradient(tab, [(0, P.NAME_PLATE), (1, P.PLUM)], mask=tm)
    a.rrect(tab, 20, outline=P.GOLD_DARK, width=3)
    W.glyph_lantern(a, 352, 42, 34, glow=False)
    # a small lantern at the bottom right says "touch to go on"
    W.glyph_lantern(a, 918, 236, 34)
    return a.result()


def choice_button(pressed):
    """Option button, 760 x 92; the option text is drawn over it in black."""
    a = Art(760, 92, 3)
    box = (6, 4, 754, 86)
    m = a.mask().rrect(box, 40)
    a.shadow(m, (0, 0, 0, 90), 5, (0, 3))
    if pressed:
        a.gradient(box, [(0, P.CORAL_LIGHT), (1, P.CORAL)], mask=m)
        a.rrect(box, 40, outline=P.CORAL_DARK, width=4)
        a.rrect((box[0] + 9, box[1] + 9, box[2] - 9, box[3] - 9), 32, outline=P.alpha(P.WHITE, 160), width=2)
    else:
        a.gradient(box, [(0, P.CREAM), (1, P.MILK)], mask=m)
        a.rrect(box, 40, outline=P.CARAMEL, width=3)
        a.rrect((box[0] + 9, box[1] + 9, box[2] - 9, box[3] - 9), 32, outline=P.alpha(P.CARAMEL, 80), width=1.5)
    for x in (46, 714):
        W.glyph_lantern(a, x, 46, 34, body=P.LANTERN if pressed else P.MILK, glow=pressed)
    return a.result()


def backdrop():
    """Shared backdrop of choices, backlog, settings and galleries, stretched
    to the screen: a dusky translucent veil with the sea pattern."""
    a = Art(1136, 640, 2)
    a.gradient((0, 0, 1136, 640), [(0, P.alpha(P.PLUM, 215)), (1, P.alpha(P.NIGHT_DEEP, 230))])
    W.waves(a, (0, 0, 1136, 640), P.alpha(P.WHITE, 14), r=40, width=2)
    a.glow(568, 320, 620, P.alpha(P.CORAL, 40))
    return a.result()


def popup():
    """Panel of the language picker and the name editor, 800 x 520."""
    a = Art(800, 520, 3)
    W.paper(a, (8, 8, 792, 508), 34, band=88, blur=8)
    return a.result()


def still_footer():
    """Strip along the bottom of the album picture viewer, 1136 x 64."""
    a = Art(1136, 64, 2)
    a.gradient((0, 0, 1136, 64), [(0, P.alpha(P.NIGHT_DEEP, 0)), (0.45, P.alpha(P.NIGHT_DEEP, 170)), (1, P.alpha(P.NIGHT_DEEP, 220))])
    a.rect((0, 30, 1136, 32), P.alpha(P.GOLD, 150))
    for x in range(568 - 4 * 60, 568 + 4 * 60 + 1, 60):
        W.glyph_lantern(a, x, 47, 18 if x != 568 else 24, glow=x == 568)
    return a.result()


def clear():
    """Nine-slice background of the edit boxes: the frame pictures around
    them do the drawing, the field itself stays see-through."""
    return Art(30, 30, 1).result()


# -- comment bar and comment list ------------------------------------------

BAR_H = 86


def _bar_fill(pressed):
    return (P.alpha(P.TEAL_LIGHT, 235), P.alpha(P.TEAL, 235)) if pressed else \
        (P.alpha(P.WHITE, 232), P.alpha(P.CREAM, 225))


def bar_straight(pressed):
    """Middle of the comment bar, 960 wide, stretched to the screen; also the
    clipping stencil of the flowing comments (alpha stays above one half)."""
    a = Art(960, BAR_H, 2)
    top, bottom = _bar_fill(pressed)
    a.gradient((0, 4, 960, BAR_H - 4), [(0, top), (1, bottom)])
    a.rect((0, 4, 960, 7), P.alpha(P.CARAMEL, 200))
    a.rect((0, BAR_H - 7, 960, BAR_H - 4), P.alpha(P.CARAMEL, 200))
    return a.result()


def bar_round(pressed):
    """Rounded left end of the comment bar, 88 x 86."""
    a = Art(88, BAR_H, 4)
    top, bottom = _bar_fill(pressed)
    m = a.mask().rrect((4, 4, 88 + 60, BAR_H - 4), 39)
    a.gradient((4, 4, 88, BAR_H - 4), [(0, top), (1, bottom)], mask=m)
    a.rrect((4, 4, 88 + 60, BAR_H - 4), 39, outline=P.alpha(P.CARAMEL, 200), width=3)
    W.glyph_lantern(a, 40, 43, 40, glow=pressed)
    return a.result()


def button_comment(pressed):
    """Right end of the comment bar, 88 x 86: a speech bubble."""
    a = Art(88, BAR_H, 4)
    top, bottom = _bar_fill(pressed)
    m = a.mask().rrect((-60, 4, 84, BAR_H - 4), 39)
    a.gradient((0, 4, 84, BAR_H - 4), [(0, top), (1, bottom)], mask=m)
    a.rrect((-60, 4, 84, BAR_H - 4), 39, outline=P.alpha(P.CARAMEL, 200), width=3)
    col = P.WHITE if pressed else P.CORAL
    a.rrect((18, 22, 70, 56), 12, fill=col)
    a.polygon([(28, 54), (26, 68), (42, 55)], col)
    dot = P.CORAL if pressed else P.WHITE
    for x in (32, 44, 56):
        a.circle(x, 39, 3.6, fill=dot)
    return a.result()


def comment_icon(pressed):
    """Report mark beside each comment of the list, 64 x 64."""
    a = Art(64, 64, 4)
    cx, cy, r = W.disc(a, 32, 31, 27, P.CORAL if pressed else P.CREAM, pressed, depth=4)
    col = P.WHITE if pressed else P.CORAL_DARK
    a.line([(cx - 9, cy + 15), (cx - 9, cy - 15)], col, 4)
    a.polygon([(cx - 9, cy - 15), (cx + 13, cy - 9), (cx - 9, cy - 2)], col)
    return a.result()


def input_cap(side):
    """Rounded ends of the comment input bar, 40 x 100."""
    a = Art(40, 100, 4)
    box = (6, 8, 100, 92) if side == "l" else (-60, 8, 34, 92)
    m = a.mask().rrect(box, 40)
    a.shadow(m, (0, 0, 0, 70), 3, (0, 2))
    a.paint(m, P.alpha(P.CREAM, 245))
    a.rrect(box, 40, outline=P.CARAMEL, width=3)
    return a.result()


def input_straight():
    """Middle of the comment input bar, 720 x 100, stretched to fit."""
    a = Art(720, 100, 2)
    m = a.mask().rect((0, 8, 720, 92), 255)
    a.shadow(m, (0, 0, 0, 70), 3, (0, 2))
    a.paint(m, P.alpha(P.CREAM, 245))
    a.rect((0, 8, 720, 11), P.CARAMEL)
    a.rect((0, 89, 720, 92), P.CARAMEL)
    a.rect((0, 76, 720, 77.5), P.alpha(P.CARAMEL, 70))
    return a.result()


def comment_send(lang, pressed):
    """Send button of the comment list, 150 x 80."""
    a = Art(150, 80, 4)
    face = W.raised(a, (4, 6, 146, 76), 30, P.CORAL, pressed)
    cy = (face[1] + face[3]) / 2
    W.label(a, (75, cy), T.SEND[lang], lang, 30, P.WHITE, max_w=120, shadow=(120, 40, 20, 110))
    return a.result()


def comment_footer(lang):
    """Footer of the comment list, 1136 x 100: the switch between comments in
    the reader's language (knob left) and in every language (knob right).
    The knob is centred 37 from the bottom at 568 -/+ 113.6."""
    a = Art(1136, 100, 2)
    m = a.mask().rect((0, 10, 1136, 100), 255)
    a.shadow(m, (0, 0, 0, 90), 6, (0, -2))
    a.gradient((0, 10, 1136, 100), [(0, P.alpha(P.CREAM, 245)), (1, P.alpha(P.MILK, 245))], mask=m)
    a.rect((0, 10, 1136, 13), P.CARAMEL)
    cy = 100 - 37
    a.rrect((430, cy - 17, 706, cy + 17), 17, fill=P.alpha(P.CARAMEL, 90))
    a.rrect((430, cy - 17, 706, cy + 17), 17, outline=P.CARAMEL_DARK, width=2)
    left, right = T.COMMENT_FOOTER[lang]
    f = a.fit(lang, left, 30, 300)
    a.text((410, cy), left, f, P.INK, "rm")
    f = a.fit(lang, right, 30, 300)
    a.text((726, cy), right, f, P.INK, "lm")
    return a.result()


def pseudo_scroll():
    """Scroll hint at the right edge of lists, 28 x 360."""
    a = Art(28, 360, 4)
    a.rrect((8, 40, 20, 320), 6, fill=P.alpha(P.WHITE, 90))
    a.rrect((8, 60, 20, 170), 6, fill=P.alpha(P.CREAM, 230))
    for y, d in ((16, -1), (344, 1)):
        a.polygon([(4, y - 6 * d), (24, y - 6 * d), (14, y + 8 * d)], P.alpha(P.CREAM, 220))
    return a.result()


# -- buttons ---------------------------------------------------------------

def button_close(pressed):
    """Close button of screens and galleries, 84 x 84 (top right corner)."""
    a = Art(84, 84, 4)
    cx, cy, r = W.disc(a, 42, 41, 36, P.CORAL, pressed)
    a.circle(cx, cy, r - 5, outline=P.alpha(P.WHITE, 170), width=2)
    W.glyph_cross(a, cx, cy, 46, P.WHITE, 7)
    return a.result()


def button_menu(pressed):
    """Handle of the slide-out menu, 64 x 112: a tab on the panel's edge."""
    a = Art(64, 112, 4)
    box = (-30, 4, 60, 106)
    m = a.mask().rrect(box, 22)
    a.shadow(m, (0, 0, 0, 90), 4, (2, 3))
    col = P.CORAL_DARK if pressed else P.CORAL
    a.gradient((0, 4, 60, 106), [(0, W.lighter(col, 0.2)), (1, col)], mask=m)
    a.rrect(box, 22, outline=W.darker(col, 0.2), width=3)
    for y in (36, 55, 74):
        a.line([(16, y), (42, y)], P.WHITE, 6)
    return a.result()


def button_next(pressed):
    """"Next" arrow of the title screen, 128 x 128 (bottom right)."""
    a = Art(128, 128, 4)
    a.glow(64, 62, 64, P.alpha(P.LANTERN, 90 if pressed else 140))
    cx, cy, r = W.disc(a, 64, 62, 50, P.CORAL, pressed, depth=6)
    a.circle(cx, cy, r - 6, outline=P.alpha(P.WHITE, 170), width=2.5)
    W.glyph_arrow(a, cx + 3, cy, 56, P.WHITE)
    return a.result()


def button_share(network, pressed):
    """Share buttons, 96 x 96: a round badge with the network's letter."""
    a = Art(96, 96, 4)
    col = (66, 103, 178) if network == "fb" else (40, 160, 225)
    cx, cy, r = W.disc(a, 48, 47, 42, W.darker(col, 0.15) if pressed else col, pressed)
    a.circle(cx, cy, r - 5, outline=P.alpha(P.WHITE, 150), width=2)
    f = a.font("en", 50, True)
    a.text((cx + 1, cy + 3), "f" if network == "fb" else "t", f, P.WHITE)
    return a.result()


def circle_center(kind, pressed):
    """OK and cancel of the restart dialog and the name editor, 120 x 120."""
    a = Art(120, 120, 4)
    col = P.TEAL if kind == "ok" else P.GREY_DARK
    cx, cy, r = W.disc(a, 60, 58, 52, col, pressed, depth=6)
    a.circle(cx, cy, r - 6, outline=P.alpha(P.WHITE, 170), width=2.5)
    if kind == "ok":
        W.glyph_check(a, cx, cy, 66, P.WHITE, 9)
    else:
        W.glyph_cross(a, cx, cy, 60, P.WHITE, 8)
    return a.result()


def badge(kind):
    """Badges beside lineup icons, 120 x 120 (placed at (120, 120) from the
    icon's centre, over its upper right corner)."""
    a = Art(120, 120, 4)
    col = P.CORAL if kind == "hot" else P.TEAL
    pts = W.star_path(60, 60, 56, 46, points=14, rot=0)
    m = a.mask().polygon(pts, 255)
    a.shadow(m, (0, 0, 0, 90), 3, (0, 3))
    a.paint(m, col)
    a.circle(60, 60, 40, outline=P.alpha(P.WHITE, 200), width=2.5)
    f = a.font("en", 30, True)
    a.text((60, 61), kind.upper(), f, P.WHITE, stroke=1.2, stroke_fill=W.darker(col, 0.3))
    return a.result()


def name_button_ok(pressed):
    """OK button of the title screen's name entry, 220 x 84."""
    a = Art(220, 84, 4)
    face = W.raised(a, (6, 6, 214, 78), 32, P.TEAL, pressed, depth=6)
    W.label(a, (110, (face[1] + face[3]) / 2), "OK", "en", 40, P.WHITE, shadow=(20, 60, 70, 120))
    return a.result()


def name_input():
    """Frame around the 700 x 90 name field, 740 x 100."""
    a = Art(740, 100, 3)
    W.card(a, (6, 6, 734, 94), 44, fill=P.alpha(P.WHITE, 245), border=P.CARAMEL, width=4, blur=4)
    a.rect((60, 74, 680, 76), P.alpha(P.CARAMEL, 110))
    return a.result()


NOTICE_W, NOTICE_H = 1136, 200


def notice_base():
    """The notice, 1136 x 200 (a 900 wide card in the middle): as wide as
    the design screen, since the title scene scales a notice's text picture
    by window width / its width; text pictures of the same size go on it."""
    a = Art(NOTICE_W, NOTICE_H, 3)
    W.paper(a, (118, 8, 1018, 192), 30, band=42)
    for x in (150, 986):
        W.glyph_lantern(a, x, 40, 30, glow=False)
    return a.result()


def notice_button(kind, pressed):
    """Notice buttons, 240 x 72: OK (upper) and cancel (lower)."""
    a = Art(240, 72, 4)
    W.raised(a, (6, 4, 234, 68), 28, P.CORAL if kind == "upper" else P.GREY_DARK, pressed, depth=5)
    return a.result()


def notice_caption(lang, kind):
    """Caption drawn inside a notice button, 240 x 72, see-through."""
    a = Art(240, 72, 4)
    text = "OK" if kind == "ok" else T.CANCEL[lang]
    W.label(a, (120, 34), text, lang, 32, P.WHITE, max_w=190, shadow=(0, 0, 0, 90))
    return a.result()


# -- menu panel ------------------------------------------------------------

MENU_W = 448


def menu_panel():
    """Background of the slide-out menu, 448 x 640."""
    a = Art(MENU_W, 640, 2)
    a.gradient((0, 0, MENU_W, 640), [(0, P.CREAM), (1, P.PAPER)])
    W.waves(a, (0, 460, MENU_W, 640), P.alpha(P.MILK, 160), r=28, width=2)
    a.rect((MENU_W - 6, 0, MENU_W, 640), P.CARAMEL)
    a.rect((MENU_W - 10, 0, MENU_W - 8, 640), P.alpha(P.CARAMEL, 120))
    return a.result()


def menu_shadow():
    """Shadow along the menu panel's right edge, 24 x 640."""
    a = Art(24, 640, 1)
    a.gradient((0, 0, 24, 640), [(0, (0, 0, 0, 110)), (1, (0, 0, 0, 0))], vertical=False)
    return a.result()


def menu_itembg(pressed):
    """Background of one menu item, 448 x 60."""
    a = Art(MENU_W, 60, 3)
    box = (10, 4, MENU_W - 14, 56)
    if pressed:
        m = a.mask().rrect(box, 16)
        a.gradient(box, [(0, P.CORAL_LIGHT), (1, P.CORAL)], mask=m)
        a.rrect(box, 16, outline=P.CORAL_DARK, width=2.5)
    else:
        m = a.mask().rrect(box, 16)
        a.gradient(box, [(0, P.WHITE), (1, P.CREAM)], mask=m)
        a.rrect(box, 16, outline=P.alpha(P.CARAMEL, 170), width=2)
    return a.result()


def menu_icon(kind):
    """Icons of the menu items, 44 x 44."""
    a = Art(44, 44, 6)
    c = P.CORAL_DARK
    if kind == "on":
        a.circle(22, 22, 17, fill=P.TEAL)
        W.glyph_check(a, 22, 22, 28, P.WHITE, 4.5)
    elif kind == "off":
        a.circle(22, 22, 17, fill=P.WHITE, outline=P.GREY_DARK, width=3)
    elif kind == "history":
        a.rrect((9, 7, 35, 37), 4, fill=P.CREAM, outline=c, width=2.5)
        for y in (15, 22, 29):
            a.line([(14, y), (30, y)], c, 2.5)
    elif kind == "timeline":
        a.line([(6, 22), (38, 22)], c, 3)
        for x in (10, 22, 34):
            a.circle(x, 22, 5.5, fill=P.CREAM, outline=c, width=2.5)
    elif kind == "album":
        a.rrect((6, 9, 38, 35), 4, fill=P.CREAM, outline=c, width=2.5)
        a.polygon([(10, 31), (19, 19), (26, 27), (30, 23), (35, 31)], P.TEAL)
        a.circle(29, 16, 3, fill=P.GOLD)
    elif kind == "logo":
        W.glyph_fish(a, 22, 24, 40)
    elif kind == "settings":
        pts = W.star_path(22, 22, 17, 12, points=8, rot=22.5)
        a.blob(pts, c, steps=3)
        a.circle(22, 22, 6, fill=P.CREAM)
    elif kind == "credits":
        a.polygon(W.star_path(22, 23, 17, 7.5), P.GOLD)
        a.polygon(W.star_path(22, 23, 9, 4), W.lighter(P.GOLD, 0.4))
    elif kind == "help":
        a.circle(22, 22, 17, fill=c)
        f = a.font("en", 26, True)
        a.text((22, 23), "?", f, P.WHITE)
    return a.result()


def menu_label(lang, key):
    """Label pictures of the menu items, 300 x 44, text on the left."""
    a = Art(300, 44, 4)
    f = a.fit(lang, T.MENU[key][lang], 28, 290)
    a.text((6, 22), T.MENU[key][lang], f, P.INK, "lm")
    return a.result()


def menu_jewel_bg():
    """Name plate at the top of the menu, 448 x 124. The name runs along the
    top over the whole width; the balance and its caption stand below it,
    right of the jewel, which fills the plate's free left area (100 wide)."""
    a = Art(MENU_W, 124, 3)
    box = (6, 2, MENU_W - 10, 122)
    m = a.mask().rrect(box, 20)
    a.shadow(m, (0, 0, 0, 60), 4, (0, 2))
    a.gradient(box, [(0, P.WHITE), (1, P.MILK)], mask=m)
    a.rrect(box, 20, outline=P.CARAMEL, width=3)
    a.rrect((24, 8, MENU_W - 28, 44), 16, fill=P.alpha(P.WHITE, 220), outline=P.alpha(P.CARAMEL, 120), width=1.5)
    a.rrect((118, 50, MENU_W - 28, 116), 16, fill=P.alpha(P.WHITE, 120))
    W.glyph_jewel(a, 62, 84, 60)
    return a.result()


def jewel_caption(lang):
    """"Jewels" caption of the name plate, 200 x 30."""
    a = Art(200, 30, 4)
    f = a.fit(lang, T.JEWELS[lang], 22, 190)
    a.text((100, 15), T.JEWELS[lang], f, P.CARAMEL_DARK)
    return a.result()


# -- controls --------------------------------------------------------------

def settings_control():
    """Thumb of the sliders and switches, 56 x 56."""
    a = Art(56, 56, 4)
    m = a.mask().circle(28, 29, 23)
    a.shadow(m, (0, 0, 0, 100), 3, (0, 2))
    a.gradient((5, 5, 51, 51), [(0, P.WHITE), (1, P.CREAM)], mask=a.mask().circle(28, 27, 23))
    a.circle(28, 27, 23, outline=P.CORAL, width=4)
    a.circle(28, 27, 7, fill=P.CORAL)
    return a.result()


def settings_progress():
    """Track of the sliders, 440 x 28."""
    a = Art(440, 28, 4)
    m = a.mask().rrect((4, 6, 436, 22), 8)
    a.gradient((4, 6, 436, 22), [(0, P.CORAL_LIGHT), (1, P.CORAL)], mask=m)
    a.rrect((4, 6, 436, 22), 8, outline=P.CORAL_DARK, width=2)
    return a.result()


def switch(kind):
    """Switch pictures, 150 x 56: the mask (the switch's shape), on and off
    faces. The mask also serves as the two tap areas beside the switch, which
    lie on the dark settings band: it is a dark pill with a faint rim.

    Each face is the whole switch in its state, where the engine lays it at
    rest: the 56-wide thumb covers the right end when on and the left end
    when off, so the label is centred in the rest, and the face runs round
    under the thumb, which leaves a rim of the face's own colour about it."""
    a = Art(150, 56, 4)
    box = (2, 2, 148, 54)
    if kind == "mask":
        a.rrect(box, 26, fill=W.darker(P.PLUM, 0.15))
        a.rrect(box, 26, outline=P.alpha(P.GOLD, 110), width=2)
        return a.result()
    col = P.TEAL if kind == "on" else P.GREY
    m = a.mask().rrect(box, 26)
    a.gradient(box, [(0, W.darker(col, 0.12)), (1, col)], mask=m)
    f = a.font("en", 24, True)
    thumb = 56
    if kind == "on":
        a.text(((box[0] + 150 - thumb) / 2, 29), "ON", f, P.WHITE)
    else:
        a.text(((thumb + box[2]) / 2, 29), "OFF", f, P.INK_SOFT)
    return a.result()


def settings_row(lang, key):
    """Title of a settings row, 1136 x 128: the band of the whole row with
    its name on the left; the row's control sits at x 737 (sliders, switch)
    or its value at x 510 in the reader's default (light) text colour, so the
    band is dark."""
    a = Art(1136, 128, 2)
    W.card(a, (70, 14, 1066, 114), 30, fill=P.alpha(P.PLUM, 215), border=P.alpha(P.GOLD, 200), width=2.5, blur=5,
           inner=False)
    a.rrect((78, 22, 1058, 106), 24, outline=P.alpha(P.WHITE, 40), width=1.5)
    W.glyph_lantern(a, 120, 64, 46)
    f = a.fit(lang, T.SETTINGS[key][lang], 34, 300)
    a.text((160, 64), T.SETTINGS[key][lang], f, P.CREAM, "lm")
    a.rect((480, 34, 482, 94), P.alpha(P.GOLD, 120))
    return a.result()


def settings_popup_title(lang, key):
    """Title of the language picker and the name editor, 520 x 72."""
    a = Art(520, 72, 4)
    W.raised(a, (10, 6, 510, 66), 30, P.TEAL, False, depth=5)
    W.label(a, (260, 34), T.POPUPS[key][lang], lang, 32, P.WHITE, max_w=460, shadow=(20, 60, 70, 120))
    return a.result()


# -- title screen ----------------------------------------------------------

def logo():
    """Studio logo strip at the bottom of the title screen, 1136 x 120,
    scaled to the screen width."""
    a = Art(1136, 120, 2)
    f = a.font("en", 34, True, "serif")
    tw, _ = a.text_size(T.STUDIO, f)
    x = 568 - (tw + 70) / 2
    band = a.mask().rrect((x - 40, 30, x + tw + 110, 90), 30)
    a.shadow(band, P.alpha(P.NIGHT_DEEP, 120), 14, (0, 0))
    W.glyph_fish(a, x + 28, 60, 64)
    a.soft_text((x + 70, 60), T.STUDIO, f, P.CREAM, "lm", shadow=(0, 0, 0, 160), blur=3)
    return a.result()


def name_desc(lang):
    """Heading of the name entry, 820 x 110."""
    a = Art(820, 110, 3)
    W.card(a, (8, 8, 812, 102), 30, fill=P.alpha(P.CREAM, 240), border=P.CARAMEL, width=3)
    one, two = T.NAME_DESC[lang]
    W.label(a, (410, 42), one, lang, 36, P.INK, max_w=740)
    W.label(a, (410, 80), two, lang, 22, P.INK_SOFT, max_w=740, bold=False)
    return a.result()


def name_parallax(lang):
    """Explanation of the tilt switch on the name entry, 900 x 110."""
    a = Art(900, 110, 3)
    W.card(a, (8, 8, 892, 102), 30, fill=P.alpha(P.CREAM, 225), border=P.alpha(P.CARAMEL, 200), width=2)
    one, two = T.NAME_PARALLAX[lang]
    W.label(a, (450, 42), one, lang, 28, P.INK, max_w=820)
    W.label(a, (450, 78), two, lang, 22, P.INK_SOFT, max_w=820, bold=False)
    return a.result()


def notice_desc(lang, key):
    """Text of a notice, 1136 x 200, drawn over the notice card. The welcome
    notices keep the middle free for the reader's name."""
    a = Art(NOTICE_W, NOTICE_H, 3)
    one, two = T.NOTICES[key][lang]
    c = NOTICE_W / 2
    if key in ("welcome", "welcomeback"):
        W.label(a, (c, 44), one, lang, 40, P.CARAMEL_DARK, max_w=760)
        W.label(a, (c, 154), two, lang, 32, P.INK, max_w=760)
    else:
        W.label(a, (c, 76), one, lang, 36, P.INK, max_w=780)
        W.label(a, (c, 126), two, lang, 26, P.INK_SOFT, max_w=780, bold=False)
    return a.result()


# -- choices, endings, timeline dialog --------------------------------------

def choice_heading(lang):
    """Heading over the options, 720 x 148. The reader hangs its top 30 below
    the top of the screen, scaled to the screen's width, where the comment bar
    runs (86 high, scaled to the screen's height): the heading itself is the
    band from 86 to 142, which clears the bar on a 4:3 screen as on a 16:9 one,
    and three options under it on a 16:9 screen."""
    a = Art(720, 148, 3)
    top, bottom = 86, 142
    cy = (top + bottom) / 2
    W.raised(a, (130, top, 590, bottom), 26, P.CORAL, False, depth=4)
    W.label(a, (360, cy - 2), T.CHOICE_HEADING[lang], lang, 29, P.WHITE, max_w=400, shadow=(120, 40, 20, 120))
    for x in (80, 640):
        W.glyph_lantern(a, x, cy, 42)
    return a.result()


def end_button(lang, kind, pressed):
    """Buttons of the ending screen, 420 x 96."""
    a = Art(420, 96, 4)
    col = P.CORAL if kind == "lu" else P.TEAL
    face = W.raised(a, (6, 6, 414, 90), 38, col, pressed, depth=6)
    cy = (face[1] + face[3]) / 2
    a.circle(52, cy, 24, fill=P.alpha(P.WHITE, 230))
    if kind == "lu":
        W.glyph_fish(a, 52, cy + 1, 40)
    else:
        a.line([(36, cy), (68, cy)], P.TEAL_DARK, 3)
        for x in (38, 52, 66):
            a.circle(x, cy, 4.5, fill=P.WHITE, outline=P.TEAL_DARK, width=2)
    W.label(a, (236, cy), T.END_BUTTONS[kind][lang], lang, 34, P.WHITE, max_w=300,
            shadow=P.alpha(W.darker(col, 0.5), 140))
    return a.result()


def restart_text(lang):
    """Text card of the restart dialog, 600 x 260; OK and cancel are centred
    on its lower corners."""
    a = Art(600, 260, 3)
    W.paper(a, (10, 10, 590, 250), 34, band=60, blur=8, rim=False)
    one, two = T.RESTART[lang]
    W.glyph_lantern(a, 300, 58, 52)
    W.label(a, (300, 120), one, lang, 36, P.INK, max_w=520)
    W.label(a, (300, 166), two, lang, 22, P.INK_SOFT, max_w=520, bold=False)
    return a.result()


def end_picture(lang):
    """The ending screen's picture, 1136 x 640, behind its two buttons (which
    stand in a column at the centre)."""
    a = Art(1136, 640, 2)
    a.glow(568, 320, 560, P.alpha(P.NIGHT_DEEP, 170), falloff=0.7)
    one, two = T.END[lang]
    f = a.font(lang, 76, True, "serif")
    a.glow(568, 120, 300, P.alpha(P.LANTERN, 70), falloff=1.2)
    a.soft_text((568, 118), one, f, P.CREAM, shadow=(0, 0, 0, 170), blur=4, offset=(0, 3))
    a.line([(368, 178), (768, 178)], P.alpha(P.GOLD, 220), 2)
    for x in (348, 788):
        W.glyph_lantern(a, x, 122, 54)
    f = a.fit(lang, two, 28, 900, bold=False)
    a.soft_text((568, 540), two, f, P.CREAM, shadow=(0, 0, 0, 170), blur=3)
    return a.result()


# -- roulette --------------------------------------------------------------

WHEEL = 560
PAYOUT = (150, 60, 90, 60, 30, 60, 120, 60, 90, 60, 30, 60)
R_OUT, R_IN = 262, 112


def _segment(i):
    """Start and end angle (PIL degrees, clockwise from 3 o'clock) of segment
    i; segment 0 is at the top and the highlight runs clockwise."""
    centre = -90 + 30 * i
    return centre - 15, centre + 15


def roulette_wheel():
    """The roulette wheel, 560 x 560: twelve segments with their payout."""
    a = Art(WHEEL, WHEEL, 3)
    c = WHEEL / 2
    m = a.mask().circle(c, c, R_OUT + 12)
    a.shadow(m, (0, 0, 0, 120), 10, (0, 6))
    a.circle(c, c, R_OUT + 12, fill=P.CARAMEL_DARK)
    a.circle(c, c, R_OUT + 6, fill=P.GOLD)
    for i in range(12):
        s, e = _segment(i)
        col = P.CREAM if i % 2 == 0 else P.ROSE
        if PAYOUT[i] >= 120:
            col = P.TEAL_LIGHT
        a.pie((c - R_OUT, c - R_OUT, c + R_OUT, c + R_OUT), s, e, col)
    for i in range(12):
        s, _ = _segment(i)
        ang = math.radians(s)
        a.line([(c + R_IN * math.cos(ang), c + R_IN * math.sin(ang)),
                (c + R_OUT * math.cos(ang), c + R_OUT * math.sin(ang))], P.alpha(P.CARAMEL, 200), 3)
    f = a.font("en", 40, True)
    for i in range(12):
        ang = math.radians(-90 + 30 * i)
        x, y = c + 200 * math.cos(ang), c + 200 * math.sin(ang)
        a.text((x, y), str(PAYOUT[i]), f, P.INK)
        W.glyph_jewel(a, c + 150 * math.cos(ang), c + 150 * math.sin(ang), 26)
    for i in range(24):
        ang = math.radians(7.5 + 15 * i)
        a.circle(c + (R_OUT + 3) * math.cos(ang), c + (R_OUT + 3) * math.sin(ang), 4, fill=P.CREAM)
    a.circle(c, c, R_IN, fill=P.CARAMEL_DARK)
    a.circle(c, c, R_IN - 6, fill=P.MILK)
    return a.result()


def roulette_focus(i):
    """Highlight of segment i - 1, as big as the wheel and laid over it."""
    a = Art(WHEEL, WHEEL, 3)
    c = WHEEL / 2
    s, e = _segment(i - 1)
    light = a.layer()
    light.pie((c - R_OUT - 4, c - R_OUT - 4, c + R_OUT + 4, c + R_OUT + 4), s, e, P.alpha(P.LANTERN, 255))
    keep = a.mask().rect((0, 0, WHEEL, WHEEL), 255)
    keep.circle(c, c, R_IN + 2, fill=0)
    light.clip(keep)
    # a glow around the segment and a see-through tint on it, so that the
    # payout printed on the wheel stays readable under the highlight
    a.over(light, blur=10, opacity=0.45)
    a.over(light, opacity=0.3)
    ring = a.layer()
    ring.arc((c - R_OUT, c - R_OUT, c + R_OUT, c + R_OUT), s, e, P.WHITE, 8)
    a.over(ring)
    return a.result()


def roulette_num():
    """Plate around the roulette button, 220 x 220 (under the button)."""
    a = Art(220, 220, 4)
    pts = W.star_path(110, 110, 108, 96, points=16, rot=0)
    m = a.mask().polygon(pts, 255)
    a.shadow(m, (0, 0, 0, 90), 4, (0, 3))
    a.paint(m, P.GOLD)
    a.circle(110, 110, 94, fill=P.GOLD_DARK)
    a.circle(110, 110, 90, outline=P.alpha(P.WHITE, 180), width=2)
    return a.result()


def roulette_button(lang, kind, pressed=False):
    """Roulette buttons, 180 x 180 at the wheel's centre: waiting (01), start
    (02, 02_on) and finished (03, the won number is drawn over it)."""
    a = Art(180, 180, 4)
    col = {"ready": P.GREY_DARK, "start": P.CORAL, "done": P.TEAL}[kind]
    cx, cy, r = W.disc(a, 90, 88, 80, col, pressed, depth=7)
    a.circle(cx, cy, r - 8, outline=P.alpha(P.WHITE, 170), width=3)
    text = T.ROULETTE[kind][lang]
    if kind == "done":
        W.label(a, (cx, cy + 44), text, lang, 24, P.WHITE, max_w=120, shadow=(0, 0, 0, 90))
    else:
        W.glyph_jewel(a, cx, cy - 30, 34)
        W.label(a, (cx, cy + 14), text, lang, 32 if lang == "en" else 28, P.WHITE, max_w=130, shadow=(0, 0, 0, 90))
    return a.result()


# -- lineup footer ---------------------------------------------------------

def star(kind):
    """Rating stars under the lineup carousel, 64 x 64."""
    a = Art(64, 64, 4)
    pts = W.star_path(32, 33, 29, 13)
    m = a.mask().polygon(pts, 255)
    a.shadow(m, (0, 0, 0, 90), 2, (0, 2))
    a.paint(m, P.alpha(P.WHITE, 90))
    a.polygon(pts, P.alpha(P.WHITE, 70))
    if kind != "none":
        fill = a.layer()
        fill.polygon(pts, P.GOLD)
        fill.polygon(W.star_path(32, 31, 18, 8), W.lighter(P.GOLD, 0.35))
        if kind == "half":
            fill.clip(a.mask().rect((0, 0, 32, 64), 255))
        a.over(fill)
    a.line(pts + pts[:1], P.GOLD_DARK, 2, round_caps=False)
    return a.result()


def soon(lang):
    """"Coming soon" plate under the lineup carousel, 220 x 56."""
    a = Art(220, 56, 4)
    W.raised(a, (4, 4, 216, 52), 22, P.GOLD_DARK, False, depth=4)
    W.label(a, (110, 26), T.SOON[lang], lang, 24, P.WHITE, max_w=190, shadow=(80, 50, 0, 120))
    return a.result()


def jobs():
    out = []
    cu = "common/common_ui/"
    out += [Job(cu + "frame.webp", frame, lossless=False, quality=92),
            Job(cu + "menu-bg.webp", backdrop, lossless=False, quality=82),
            Job(cu + "bg_popup.webp", popup),
            Job(cu + "still_footer.webp", still_footer),
            Job(cu + "clear.webp", clear),
            Job(cu + "bg_menu_bg.webp", menu_panel, lossless=False, quality=92),
            Job(cu + "bg_menu_shadow.webp", menu_shadow),
            Job(cu + "menu_jewel_bg.webp", menu_jewel_bg),
            Job(cu + "logo.webp", logo),
            Job(cu + "name_input.webp", name_input),
            Job(cu + "notice_base.webp", notice_base),
            Job(cu + "pseudo_scroll.webp", pseudo_scroll),
            Job(cu + "settings_control.webp", settings_control),
            Job(cu + "settings_progress_bg.webp", settings_progress),
            Job(cu + "commnet_input_round_l.webp", input_cap, ("l",)),
            Job(cu + "commnet_input_round_r.webp", input_cap, ("r",)),
            Job(cu + "commnet_input_straight.webp", input_straight),
            Job(cu + "bg_roulette.webp", roulette_wheel),
            Job(cu + "roulette_num.webp", roulette_num),
            Job(cu + "circle_center_lu_badge_hot.webp", badge, ("hot",)),
            Job(cu + "circle_center_lu_badge_new.webp", badge, ("new",)),
            Job(cu + "notice_button_upper_ok.webp", notice_caption, ("en", "ok")),
            Job(cu + "notice_button_lower_cancel.webp", notice_caption, ("en", "cancel")),
            Job("ja/common_ui/notice_button_lower_cancel.webp", notice_caption, ("ja", "cancel"))]
    out += [Job(cu + "roulette_focus%02d.webp" % i, roulette_focus, (i,)) for i in range(1, 13)]
    out += [Job(cu + "switch_%s.webp" % k, switch, (k,)) for k in ("mask", "on", "off")]
    out += [Job(cu + "footer_lu_rating_star_%s.webp" % k, star, (k,)) for k in ("full", "half", "none")]
    out += [Job(cu + "menu_item_icon_%s.webp" % k, menu_icon, (k,))
            for k in ("album", "credits", "help", "history", "logo", "settings", "timeline", "on", "off")]
    out += per_lang(soon, "common_ui/footer_lu_soon.webp")
    out += both(choice_button, cu + "bg_choice_text.webp", on="_selected")
    out += both(bar_round, cu + "bar_comment_round.webp")
    out += both(bar_straight, cu + "bar_comment_straight.webp")
    out += both(button_comment, cu + "button_comment.webp")
    out += both(comment_icon, cu + "comment_icon.webp")
    out += both(button_close, cu + "button_close.webp")
    out += both(button_menu, cu + "button_menu.webp")
    out += both(button_next, cu + "button_next.webp")
    out += both(button_share, cu + "button_share_fb.webp", "fb")
    out += both(button_share, cu + "button_share_tw.webp", "tw")
    out += both(circle_center, cu + "circle_center_ok.webp", "ok")
    out += both(circle_center, cu + "circle_center_cancel.webp", "cancel")
    out += both(menu_itembg, cu + "menu_itembg.webp")
    out += both(name_button_ok, cu + "name_button_ok.webp")
    out += both(notice_button, cu + "notice_button_upper.webp", "upper")
    out += both(notice_button, cu + "notice_button_lower.webp", "lower")

    out += per_lang(choice_heading, "ui/choice_text_.webp")
    out += per_lang(restart_text, "ui/circle_timeline_overlaytext_restart.webp")
    out += per_lang(comment_footer, "ui/comment_footer.webp")
    out += per_lang_both(comment_send, "ui/comment_send.webp")
    out += per_lang(jewel_caption, "ui/menu_jewel_jeweltext.webp")
    out += per_lang(name_desc, "ui/name_desc.webp")
    out += per_lang(name_parallax, "ui/name_parallax.webp")
    out += per_lang(end_picture, "asset/image/parts/bg_end.webp", lossless=False, quality=86)
    for key in T.MENU:
        out += per_lang(menu_label, "ui/menu_item_menutext_%s.webp" % key, key)
    for key in T.NOTICES:
        out += per_lang(notice_desc, "ui/notice_desc_%s.webp" % key, key)
    for key in T.SETTINGS:
        out += per_lang(settings_row, "ui/settings_%s.webp" % key, key)
    for key in T.POPUPS:
        out += per_lang(settings_popup_title, "ui/settings_popup_%s.webp" % key, key)
    out += per_lang_both(end_button, "ui/novel_end_button_lu.webp", "lu")
    out += per_lang_both(end_button, "ui/novel_end_button_tl.webp", "tl")
    out += per_lang(roulette_button, "ui/roulette_button_01.webp", "ready")
    out += per_lang_both(roulette_button, "ui/roulette_button_02.webp", "start")
    out += per_lang(roulette_button, "ui/roulette_button_03.webp", "done")
    return out
