"""Drawing toolkit: supersampled shapes, gradients, glows and text.

PIL's shape drawing has no anti-aliasing, so every picture is drawn at
``ss`` times its size and scaled down once at the end. Coordinates given to
``Art`` are those of the final picture (origin top left, y down).
"""

import functools
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT_DIRS = {
    "sans": "/usr/share/fonts/truetype/liberation2/LiberationSans-%s.ttf",
    "serif": "/usr/share/fonts/truetype/liberation2/LiberationSerif-%s.ttf",
}
CJK = {
    "sans": "/usr/share/fonts/opentype/noto/NotoSansCJK-%s.ttc",
    "serif": "/usr/share/fonts/opentype/noto/NotoSerifCJK-%s.ttc",
}
# Face index inside the Noto CJK collections, by language.
CJK_INDEX = {"ja": 0, "ko": 1, "zh-CN": 2, "zh-TW": 3}


@functools.lru_cache(maxsize=None)
def _font(lang, px, bold, family):
    weight = "Bold" if bold else "Regular"
    if lang in CJK_INDEX:
        return ImageFont.truetype(CJK[family] % weight, px, index=CJK_INDEX[lang])
    return ImageFont.truetype(FONT_DIRS[family] % weight, px)


def _stops_at(stops, t):
    """Colour at t in [0, 1] of a list of (position, rgba) stops."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            u = 0.0 if p1 == p0 else (t - p0) / (p1 - p0)
            return tuple(int(round(c0[i] + (c1[i] - c0[i]) * u)) for i in range(4))
    return stops[-1][1]


def _rgba(c):
    return c if len(c) == 4 else (c[0], c[1], c[2], 255)


def gradient(w, h, stops, vertical=True):
    """An RGBA picture w x h (device pixels) shading through the stops."""
    stops = [(p, _rgba(c)) for p, c in stops]
    n = h if vertical else w
    line = Image.new("RGBA", (1, n) if vertical else (n, 1))
    line.putdata([_stops_at(stops, i / max(1, n - 1)) for i in range(n)])
    return line.resize((w, h), Image.NEAREST)


class Art:
    """A picture under construction, drawn at ``ss`` times its final size."""

    def __init__(self, w, h, ss=4, fill=(0, 0, 0, 0), mode="RGBA"):
        self.w, self.h, self.ss, self.mode = w, h, ss, mode
        self.im = Image.new(mode, (int(w * ss), int(h * ss)), fill)

    # -- geometry ---------------------------------------------------------
    def s(self, v):
        return v * self.ss

    def _box(self, box):
        x0, y0, x1, y1 = box
        return [x0 * self.ss, y0 * self.ss, x1 * self.ss - 1, y1 * self.ss - 1]

    def _pts(self, pts):
        return [(x * self.ss, y * self.ss) for x, y in pts]

    def layer(self):
        return Art(self.w, self.h, self.ss)

    def mask(self):
        return Art(self.w, self.h, self.ss, fill=0, mode="L")

    @property
    def draw(self):
        return ImageDraw.Draw(self.im)

    def _fill(self, fill):
        if self.mode == "L":
            return 255 if fill is None else fill
        return None if fill is None else _rgba(fill)

    def _shape_fill(self, fill, outline):
        """Masks are filled by default; pictures only when asked."""
        if fill is None and outline is None and self.mode == "L":
            return 255
        return None if fill is None else self._fill(fill)

    # -- shapes -----------------------------------------------------------
    def _op(self, bbox, colours, op):
        """Runs a drawing operation. PIL writes translucent colours without
        blending them; such shapes are drawn on a small layer (the shape's
        bounding box) and composited."""
        if self.mode == "L" or all(c is None or len(c) < 4 or c[3] == 255 for c in colours):
            op(self.draw, 0, 0)
            return self
        W, H = self.im.size
        x0 = max(0, int(math.floor(bbox[0])) - 2)
        y0 = max(0, int(math.floor(bbox[1])) - 2)
        x1 = min(W, int(math.ceil(bbox[2])) + 3)
        y1 = min(H, int(math.ceil(bbox[3])) + 3)
        if x1 <= x0 or y1 <= y0:
            return self
        layer = Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 0))
        op(ImageDraw.Draw(layer), x0, y0)
        self.im.alpha_composite(layer, (x0, y0))
        return self

    @staticmethod
    def _shift(box, ox, oy):
        return [box[0] - ox, box[1] - oy, box[2] - ox, box[3] - oy]

    @staticmethod
    def _bounds(pts, pad=0):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)

    def rect(self, box, fill):
        b = self._box(box)
        f = self._fill(fill)
        return self._op(b, [f], lambda d, ox, oy: d.rectangle(self._shift(b, ox, oy), fill=f))

    def rrect(self, box, r, fill=None, outline=None, width=0):
        b = self._box(box)
        f = self._shape_fill(fill, outline)
        o = self._fill(outline) if outline is not None else None
        w = int(round(width * self.ss))
        return self._op(b, [f, o], lambda d, ox, oy: d.rounded_rectangle(
            self._shift(b, ox, oy), radius=r * self.ss, fill=f, outline=o, width=w))

    def ellipse(self, box, fill=None, outline=None, width=0):
        b = self._box(box)
        f = self._shape_fill(fill, outline)
        o = self._fill(outline) if outline is not None else None
        w = int(round(width * self.ss))
        return self._op(b, [f, o], lambda d, ox, oy: d.ellipse(self._shift(b, ox, oy), fill=f, outline=o, width=w))

    def circle(self, cx, cy, r, fill=None, outline=None, width=0):
        return self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width)

    def polygon(self, pts, fill):
        p = self._pts(pts)
        f = self._fill(fill)
        return self._op(self._bounds(p), [f], lambda d, ox, oy: d.polygon([(x - ox, y - oy) for x, y in p], fill=f))

    def pie(self, box, start, end, fill):
        b = self._box(box)
        f = self._fill(fill)
        return self._op(b, [f], lambda d, ox, oy: d.pieslice(self._shift(b, ox, oy), start, end, fill=f))

    def arc(self, box, start, end, fill, width):
        b = self._box(box)
        f = self._fill(fill)
        w = max(1, int(round(width * self.ss)))
        return self._op(b, [f], lambda d, ox, oy: d.arc(self._shift(b, ox, oy), start, end, fill=f, width=w))

    def line(self, pts, fill, width, round_caps=True):
        """A polyline; translucent lines are drawn whole, so that the joints
        and caps do not darken where they overlap."""
        w = max(1, int(round(width * self.ss)))
        p = self._pts(pts)
        f = self._fill(fill)
        r = w / 2.0

        def op(d, ox, oy):
            q = [(x - ox, y - oy) for x, y in p]
            d.line(q, fill=f, width=w, joint="curve")
            if round_caps:
                for x, y in (q[0], q[-1]):
                    d.ellipse((x - r, y - r, x + r, y + r), fill=f)
        return self._op(self._bounds(p, w), [f], op)

    def curve(self, pts, fill, width, steps=48):
        """A smooth line through control points (quadratic/cubic Bezier)."""
        return self.line(bezier(pts, steps), fill, width)

    def blob(self, pts, fill, steps=24):
        """A closed smooth shape through the given points (Catmull-Rom)."""
        return self.polygon(closed_spline(pts, steps), fill)

    # -- paint ------------------------------------------------------------
    def paint(self, mask, paint):
        """Composites ``paint`` (a colour or an RGBA picture of this size in
        device pixels) through ``mask`` (an L-mode Art or picture)."""
        m = mask.im if isinstance(mask, Art) else mask
        if isinstance(paint, tuple):
            paint = Image.new("RGBA", self.im.size, _rgba(paint))
        src = paint.copy()
        src.putalpha(ImageChops.multiply(src.getchannel("A"), m))
        self.im.alpha_composite(src)
        return self

    def gradient(self, box, stops, vertical=True, mask=None):
        """Fills box (or the shape of ``mask``) with a gradient spanning box."""
        x0, y0, x1, y1 = [int(round(v * self.ss)) for v in box]
        g = gradient(max(1, x1 - x0), max(1, y1 - y0), stops, vertical)
        full = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        full.paste(g, (x0, y0))
        if mask is None:
            mask = self.mask().rect(box, 255)
        return self.paint(mask, full)

    def glow(self, cx, cy, r, color, strength=1.0, falloff=1.6):
        """A soft radial light of radius r."""
        size = max(2, int(2 * r * self.ss))
        g = Image.radial_gradient("L").resize((size, size), Image.BILINEAR)
        # the generator's value is 179 at the middle of an edge: the radius
        g = g.point(lambda v: int(255 * strength * max(0.0, 1.0 - v / 179.0) ** falloff))
        src = Image.new("RGBA", (size, size), _rgba(color)[:3] + (255,))
        a = ImageChops.multiply(g, Image.new("L", (size, size), _rgba(color)[3]))
        src.putalpha(a)
        layer = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        layer.paste(src, (int((cx - r) * self.ss), int((cy - r) * self.ss)))
        self.im.alpha_composite(layer)
        return self

    def over(self, other, opacity=1.0, blur=0, offset=(0, 0)):
        """Composites another Art (or picture at this scale) over this one."""
        im = other.im if isinstance(other, Art) else other
        if blur:
            im = _blur(im, blur * self.ss)
        if opacity < 1.0:
            im = im.copy()
            im.putalpha(im.getchannel("A").point(lambda v: int(v * opacity)))
        if offset != (0, 0):
            shifted = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
            shifted.alpha_composite(im, (int(offset[0] * self.ss), int(offset[1] * self.ss)))
            im = shifted
        self.im.alpha_composite(im)
        return self

    def shadow(self, mask, color=(0, 0, 0, 90), blur=6, offset=(0, 4)):
        """A blurred silhouette of ``mask`` (an L Art) under what follows."""
        m = mask.im.filter(ImageFilter.GaussianBlur(blur * self.ss)) if blur else mask.im
        if offset != (0, 0):
            shifted = Image.new("L", m.size, 0)
            shifted.paste(m, (int(offset[0] * self.ss), int(offset[1] * self.ss)))
            m = shifted
        return self.paint(m, _rgba(color))

    def clip(self, mask):
        """Keeps only what lies inside ``mask``."""
        m = mask.im if isinstance(mask, Art) else mask
        self.im.putalpha(ImageChops.multiply(self.im.getchannel("A"), m))
        return self

    # -- text ---------------------------------------------------------------
    def font(self, lang, size, bold=True, family="sans"):
        return _font(lang, int(round(size * self.ss)), bold, family)

    def text_size(self, text, font):
        x0, y0, x1, y1 = self.draw.textbbox((0, 0), text, font=font)
        return (x1 - x0) / self.ss, (y1 - y0) / self.ss

    def fit(self, lang, text, size, max_w, bold=True, family="sans", min_size=8):
        """The font of ``size`` or smaller in which ``text`` fits ``max_w``."""
        while size > min_size:
            f = self.font(lang, size, bold, family)
            if self.text_size(text, f)[0] <= max_w:
                return f
            size -= 1
        return self.font(lang, min_size, bold, family)

    def text(self, xy, text, font, fill, anchor="mm", stroke=0, stroke_fill=None):
        x, y = xy[0] * self.ss, xy[1] * self.ss
        f = self._fill(fill)
        sf = self._fill(stroke_fill) if stroke_fill is not None else None
        sw = int(round(stroke * self.ss))
        bbox = self.draw.textbbox((x, y), text, font=font, anchor=anchor, stroke_width=sw)
        return self._op(bbox, [f, sf], lambda d, ox, oy: d.text(
            (x - ox, y - oy), text, font=font, fill=f, anchor=anchor, stroke_width=sw, stroke_fill=sf))

    def soft_text(self, xy, text, font, fill, anchor="mm", shadow=(0, 0, 0, 70), blur=2, offset=(0, 2)):
        """Text with a soft drop shadow."""
        m = self.mask()
        m.text(xy, text, font, 255, anchor)
        self.shadow(m, shadow, blur, offset)
        return self.text(xy, text, font, fill, anchor)

    # -- result -------------------------------------------------------------
    def result(self):
        if self.ss == 1:
            return self.im.copy()
        return self.im.resize((int(self.w), int(self.h)), Image.LANCZOS)


def _blur(im, radius):
    """Gaussian blur of an RGBA picture without dark fringes: colours are
    blurred premultiplied by their alpha."""
    if im.mode != "RGBA":
        return im.filter(ImageFilter.GaussianBlur(radius))
    return im.convert("RGBa").filter(ImageFilter.GaussianBlur(radius)).convert("RGBA")


def bezier(pts, steps=48):
    """Points along a Bezier curve of any degree."""
    out = []
    n = len(pts) - 1
    for i in range(steps + 1):
        t = i / steps
        x = y = 0.0
        for k, (px, py) in enumerate(pts):
            b = math.comb(n, k) * (t ** k) * ((1 - t) ** (n - k))
            x += b * px
            y += b * py
        out.append((x, y))
    return out


def closed_spline(pts, steps=24):
    """A closed Catmull-Rom spline through the points."""
    out = []
    n = len(pts)
    for i in range(n):
        p0, p1, p2, p3 = pts[(i - 1) % n], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            x = 0.5 * ((2 * p1[0]) + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2
                       + (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * ((2 * p1[1]) + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2
                       + (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            out.append((x, y))
    return out


def save_webp(img, path, lossless=True, quality=88):
    """Writes a WebP with fixed encoder settings, so that the bytes depend
    only on the pixels."""
    if lossless:
        img.save(path, "WEBP", lossless=True, quality=70, method=4, exact=False)
    else:
        img.save(path, "WEBP", lossless=False, quality=quality, method=6, alpha_quality=100)
