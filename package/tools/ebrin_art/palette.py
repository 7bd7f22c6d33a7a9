"""One palette for the whole package: a seaside town at the end of summer,
milk tea and lantern light."""

INK = (59, 51, 70)            # text on light surfaces
INK_SOFT = (112, 102, 122)
CREAM = (255, 249, 240)
PAPER = (250, 240, 226)
MILK = (236, 218, 192)        # milk tea
CARAMEL = (201, 149, 108)
CARAMEL_DARK = (150, 101, 72)
CORAL = (240, 128, 96)
CORAL_LIGHT = (250, 168, 138)
CORAL_DARK = (200, 88, 66)
TEAL = (74, 170, 182)
TEAL_LIGHT = (128, 206, 212)
TEAL_DARK = (42, 112, 132)
SEA = (79, 176, 198)
NIGHT = (30, 40, 76)
NIGHT_DEEP = (18, 22, 48)
PLUM = (44, 37, 56)
GOLD = (244, 196, 98)
GOLD_DARK = (196, 140, 52)
LANTERN = (255, 200, 112)
ROSE = (246, 184, 194)
GREY = (196, 190, 200)
GREY_DARK = (140, 132, 148)
WHITE = (255, 255, 255)

# The name tab of the text window, and the speakers' colours on it: at least
# 4.5:1 against the tab's lightest point, and as readable on the dark backlog.
NAME_PLATE = (64, 54, 78)
KAEDE = (235, 157, 129)   # #eb9d81
MIO = (127, 181, 228)     # #7fb5e4
READER = (96, 194, 154)   # #60c29a


def mix(a, b, t):
    """Linear blend of two colours (alpha kept from a when present)."""
    out = tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))
    if len(a) == 4:
        return out + (a[3],)
    return out


def alpha(rgb, a):
    return (rgb[0], rgb[1], rgb[2], int(a))
