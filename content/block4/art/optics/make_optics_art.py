#!/usr/bin/env python3
"""Writes the optical elements' pictures (one SVG per element; the builder
turns them for the rotation frames) and the dot patterns of the targets, and
prints the manifest lines of block 4 and block 6 that use them.

    python3 make_optics_art.py

The geometry here must agree with optics.shapes: one table unit is one pixel
and the element point sits at the picture's centre."""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DOTS = os.path.join(HERE, "..", "..", "..", "block6", "art", "dots")


def ramp(a, b, i, n=6):
    t = i / (n - 1)
    pa = [int(a[k:k + 2], 16) for k in (1, 3, 5)]
    pb = [int(b[k:k + 2], 16) for k in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(int(round(x + (y - x) * t)) for x, y in zip(pa, pb))


BANDS = [("#ff6a5a", "#5a0c08"), ("#7aff6a", "#0c4a08"), ("#fff46a", "#5a4a04"),
         ("#7a9aff", "#0a1660"), ("#ff6af0", "#50084a"), ("#6afcff", "#064a50"),
         ("#ffffff", "#4a4a56")]


def band(colour, shade):
    a, b = BANDS[colour - 1]
    return ramp(a, b, shade)


OUTLINE = "#1c1c28"
GLASS, GLASS_LIGHT, GLASS_EDGE = "#b4e0f4", "#e6f6ff", "#78b4d4"
SILVER, SILVER_LIGHT, SILVER_DARK = "#c0ccd8", "#f4f8fc", "#808ea0"
CARD, CARD_EDGE = "#26262c", "#4a4a54"
STEEL, STEEL_DARK = "#8c9cb4", "#64748c"


def svg(size, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n%s\n</svg>\n' % (size, size, size, size, body))


def bin_svg(size, box, body):
    """The picture of a part in the parts bin: the part lying as in its first
    frame, cut tight so that it fits a row of the bin's window (at most 64 by
    37 pixels, the window's width and its first row's height)."""
    x, y, w, h = box
    assert w <= 64 and h <= 37, "a bin picture must fit a row of the bin"
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="%g %g %d %d">\n%s\n</svg>\n' % (w, h, x, y, w, h, body))


# The part of each 72-pixel frame that its bin picture shows.
BIN_BOX = (4, 20, 64, 32)
# The mixer's 48-pixel frame.
MIXER_BIN_BOX = (2, 6, 46, 36)


def write(folder, name, text):
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)


def box(L, T, fill, edge, extra=""):
    c = 36
    return ('<rect x="%g" y="%g" width="%g" height="%g" fill="%s" stroke="%s" '
            'stroke-width="1"/>%s' % (c - L, c - T, 2 * L, 2 * T, fill, edge, extra))


def conic_lens(h, vertex, edge):
    c = 36
    ctrl = 2 * vertex - edge
    d = ("M %g %g Q %g %g %g %g L %g %g Q %g %g %g %g Z" %
         (c - h, c - edge, c, c - ctrl, c + h, c - edge,
          c + h, c + edge, c, c + ctrl, c - h, c + edge))
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="1"/>'
            '<path d="M %g %g L %g %g" stroke="%s" stroke-width="1.5"/>' %
            (d, GLASS, GLASS_EDGE, c - h * 0.5, c - 1, c + h * 0.5, c - 1, GLASS_LIGHT))


def circle_lens(h, centre, radius):
    c = 36
    sag = radius - math.sqrt(radius * radius - h * h)
    edge = centre - sag
    d = ("M %g %g A %g %g 0 0 1 %g %g L %g %g A %g %g 0 0 1 %g %g Z" %
         (c - h, c - edge, radius, radius, c + h, c - edge,
          c + h, c + edge, radius, radius, c - h, c + edge))
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="1"/>'
            '<path d="M %g %g L %g %g" stroke="%s" stroke-width="1.5"/>' %
            (d, GLASS, GLASS_EDGE, c - h * 0.5, c - 1, c + h * 0.5, c - 1, GLASS_LIGHT))


# type: (file, svg body, colors option, behaviour, default angle x 100, handle)
ELEMENTS = {
    0: ("lens_convex.svg", conic_lens(30, 8, 2), 2, 9000, 30),
    1: ("lens_concave.svg", conic_lens(30, 3, 9), 2, 9000, 30),
    2: ("lens_convex_small.svg", conic_lens(20, 5, 5 - 400 / 150), 2, 9000, 24),
    3: ("lens_concave_small.svg", conic_lens(20, 3, 3 + 400 / 150), 2, 9000, 24),
    4: ("lens_round.svg", circle_lens(30, 7, 109), 2, 9000, 30),
    5: ("lens_round_strong.svg", circle_lens(28, 12, 47), 2, 9000, 30),
    6: ("lens_round_small.svg", circle_lens(20, 4, 109), 2, 9000, 24),
    7: ("lens_round_small_strong.svg", circle_lens(20, 7, 47), 2, 9000, 24),
    9: ("block_dark.svg", box(30, 10, CARD, CARD_EDGE), 0, 0, 30),
    10: ("mirror.svg", box(30, 3, SILVER, OUTLINE,
                           '<rect x="7" y="34" width="58" height="1.5" fill="%s"/>' % SILVER_LIGHT),
         1, 4500, 30),
    11: ("filter.svg", box(25, 3, band(1, 1), OUTLINE), 4, 9000, 26),
    16: ("card.svg", box(25, 3, CARD, CARD_EDGE), 0, 9000, 26),
    17: ("splitter.svg", box(25, 3, band(1, 1), OUTLINE,
                             '<rect x="12" y="35.25" width="48" height="1.5" fill="%s"/>' % SILVER),
         4, 4500, 26),
    18: ("glass_block.svg", box(30, 15, GLASS, GLASS_EDGE,
                                '<rect x="9" y="24" width="40" height="2" fill="%s"/>' % GLASS_LIGHT),
         2, 0, 32),
    19: ("mirror_long.svg", box(32, 3, SILVER, OUTLINE,
                                '<rect x="5" y="34" width="62" height="1.5" fill="%s"/>' % SILVER_LIGHT),
         1, 4500, 32),
    22: ("pane.svg", box(25, 2, GLASS_LIGHT, GLASS_EDGE,
                         '<rect x="14" y="35" width="20" height="1" fill="#ffffff"/>'
                         '<rect x="40" y="35" width="8" height="1" fill="#ffffff"/>'),
         3, 9000, 26),
}
# Picture colours: the frame and glass colours, and for the filters the
# glass index the engine recolours.
PLAIN_COLOURS = "11-25;68-245"


def mixer():
    c = 24
    return ('<circle cx="%g" cy="%g" r="17" fill="%s" stroke="%s" stroke-width="1"/>'
            '<rect x="%g" y="%g" width="9" height="8" fill="%s" stroke="%s" stroke-width="1"/>'
            '<circle cx="%g" cy="%g" r="8" fill="%s"/>'
            '<path d="M %g %g L %g %g L %g %g Z" fill="%s"/>' %
            (c, c, band(1, 1), OUTLINE, c + 13, c - 4, band(1, 5), OUTLINE,
             c, c, band(1, 5), c + 3, c - 4, c + 9, c, c + 3, c + 4, band(1, 1)))


def target(colour, lit):
    c = 16
    if colour == 0:
        fills = ["#50505c", "#80808e"]
        ring = '<circle cx="16" cy="16" r="12" fill="%s" stroke="%s"/>' % (fills[0], OUTLINE)
        return ring + '<circle cx="16" cy="16" r="5" fill="%s"/>' % fills[1]
    if colour == 8:
        parts = []
        for i, col in enumerate((1, 2, 4, 3)):
            a0 = math.radians(90 * i)
            a1 = math.radians(90 * i + 90)
            shade = 0 if lit else 3
            parts.append('<path d="M 16 16 L %g %g A 12 12 0 0 0 %g %g Z" fill="%s"/>' %
                         (c + 12 * math.cos(a0), c - 12 * math.sin(a0),
                          c + 12 * math.cos(a1), c - 12 * math.sin(a1), band(col, shade)))
        body = "".join(parts)
        body += '<circle cx="16" cy="16" r="12" fill="none" stroke="%s"/>' % OUTLINE
        body += '<circle cx="16" cy="16" r="4" fill="%s"/>' % ("#ffffff" if lit else "#80808e")
        return body
    outer, inner = (band(colour, 1), band(colour, 0)) if lit else (band(colour, 4), band(colour, 2))
    body = '<circle cx="16" cy="16" r="12" fill="%s" stroke="%s"/>' % (outer, OUTLINE)
    body += '<circle cx="16" cy="16" r="7" fill="%s" stroke="%s" stroke-width="0.8"/>' % (
        inner, OUTLINE)
    body += '<circle cx="16" cy="16" r="2.5" fill="%s"/>' % (band(colour, 5) if not lit else "#ffffff")
    return body


def source(rays):
    # Facing right; the element point is at (36, 20), where the beam leaves.
    body = ('<rect x="4" y="8" width="27" height="24" rx="4" fill="%s" stroke="%s"/>'
            '<rect x="8" y="12" width="16" height="3" fill="%s"/>'
            '<rect x="30" y="6" width="6" height="28" rx="2" fill="%s" stroke="%s"/>' %
            (STEEL, OUTLINE, STEEL_DARK, band(1, 2), OUTLINE))
    for i in range(rays):
        y = 20 + 7 * (i - (rays - 1) / 2) * (0.55 if rays == 5 else 0.8)
        body += '<circle cx="33" cy="%g" r="1.8" fill="%s"/>' % (y, band(1, 0))
    body += '<rect x="10" y="22" width="12" height="6" rx="1" fill="%s"/>' % band(1, 4)
    return body


def bulb():
    return ('<circle cx="16" cy="14" r="9" fill="%s" stroke="%s"/>'
            '<circle cx="13" cy="11" r="3" fill="%s"/>'
            '<rect x="12" y="22" width="8" height="7" fill="%s" stroke="%s"/>' %
            (band(1, 1), OUTLINE, band(1, 0), STEEL, OUTLINE))


def label(n):
    return ('<circle cx="8" cy="8" r="7" fill="#ffd040" stroke="%s"/>'
            '<text x="8" y="11.5" font-family="DejaVu Sans" font-weight="bold" '
            'font-size="%g" text-anchor="middle" fill="%s">%d</text>' %
            (OUTLINE, 9 if n < 10 else 7.5, OUTLINE, n))


def dots(mask, bin_look):
    body = ""
    for p in range(5):
        if mask & (1 << p):
            a = math.radians(90 + 72 * p)
            x, y = 16 + 7.5 * math.cos(a), 16 - 7.5 * math.sin(a)
            body += '<circle cx="%.2f" cy="%.2f" r="2.2" fill="%s" stroke="%s" stroke-width="0.8"/>' % (
                x, y, "#ffffff" if not bin_look else "#fff4c0", OUTLINE)
    return body


# Pictures 396-401 are the bin's drawer hints, and 592, 593 and 708 belong to
# the hosts' scenes, so these frames live past their element's others; the
# gags' props take 620-631, so the clear pane's frames start at 600.
MOVED_FRAMES = {400: 408, 401: 409, 592: 598, 593: 599, 708: 716}
MOVED_FRAMES.update({620 + k: 600 + k for k in range(8)})


def frame_id(n):
    return MOVED_FRAMES.get(n, n)


# The bin's own picture of each element type, in a range of its own.
def bin_picture_id(element_type):
    return 790 + element_type


def main():
    lines4 = []
    params = []
    for t, (name, body, behaviour, angle, handle) in sorted(ELEMENTS.items()):
        write(HERE, name, svg(72, body))
        colours = PLAIN_COLOURS + (";27" if t in (11, 17) else "")
        first = 400 + 10 * t
        ids = [frame_id(first + k) for k in range(8)]
        for k in range(8):
            lines4.append("SPR %d art/optics/%s size=72x72 turn=%g colors=%s" %
                          (4000 + ids[k], name, 22.5 * k, colours))
        frames = " ".join("%d 36 36" % i for i in ids)
        # The bin shows its own picture, the frames turn on the table.
        base = bin_picture_id(t)
        bin_name = name.replace(".svg", "_bin.svg")
        write(HERE, bin_name, bin_svg(72, BIN_BOX, body))
        lines4.append("SPR %d art/optics/%s colors=%s" % (4000 + base, bin_name, colours))
        params.append("IN# %d = %d %s %d 0 %d %d 0" % (4050 + t, base, frames, behaviour, angle,
                                                       handle))
    write(HERE, "mixer.svg", svg(48, mixer()))
    for k in range(16):
        lines4.append("SPR %d art/optics/mixer.svg size=48x48 turn=%g colors=%s;27;31" %
                      (4000 + frame_id(700 + k), 22.5 * k, PLAIN_COLOURS))
    write(HERE, "mixer_bin.svg", bin_svg(48, MIXER_BIN_BOX, mixer()))
    lines4.append("SPR %d art/optics/mixer_bin.svg colors=%s;27;31" %
                  (4000 + bin_picture_id(8), PLAIN_COLOURS))
    frames = " ".join("%d 24 24" % frame_id(700 + k) for k in range(16))
    params.append("IN# 4058 = %d %s 0 0 0 20 0" % (bin_picture_id(8), frames))
    for c in range(0, 9):
        if c > 0:
            write(HERE, "target%d.svg" % c, svg(32, target(c, False)))
            lines4.append("SPR %d art/optics/target%d.svg size=32x32" % (4520 + c - 1, c))
        write(HERE, "target%d_lit.svg" % c, svg(32, target(c, True)))
        lines4.append("SPR %d art/optics/target%d_lit.svg size=32x32" % (4291 + c, c))
    frames = " ".join("520 16 16" for _ in range(8))
    params.append("IN# 4062 = 520 %s 0 0 0 12 0" % frames)
    offsets = [(36, 20), (36, 20), (20, 4), (20, 4), (4, 20), (4, 20), (20, 36), (20, 36)]
    for t, rays in ((13, 1), (14, 3), (15, 5)):
        name = "source%d.svg" % rays
        write(HERE, name, svg(40, source(rays)))
        first = 400 + 10 * t
        for k in range(4):
            lines4.append("SPR %d art/optics/%s size=40x40 turn=%d colors=%s;26-30" %
                          (4000 + first + k, name, 90 * k, PLAIN_COLOURS))
        frames = " ".join("%d %d %d" % (first + k // 2, x, y) for k, (x, y) in enumerate(offsets))
        params.append("IN# %d = %d %s 0 0 0 0 0" % (4050 + t, first, frames))
    write(HERE, "bulb.svg", svg(32, bulb()))
    lines4.append("SPR 4610 art/optics/bulb.svg size=32x32 colors=%s;26-30" % PLAIN_COLOURS)
    params.append("IN# 4071 = 610 %s 0 0 0 0 0" % " ".join("610 16 14" for _ in range(8)))
    params.append("IN# 4070 = 0 %s 0 0 0 0 0" % " ".join("0 0 0" for _ in range(8)))
    for n in range(1, 11):
        write(HERE, "label%d.svg" % n, svg(16, label(n)))
        lines4.append("SPR %d art/optics/label%d.svg size=16x16" % (4910 + n, n))

    lines6 = []
    pairs = []
    for mask in range(1, 32):
        for bin_look, base in ((False, 6300), (True, 6340)):
            name = "dots%02d%s.svg" % (mask, "_bin" if bin_look else "")
            write(DOTS, name, svg(32, dots(mask, bin_look)))
            lines6.append("SPR %d art/dots/%s size=32x32" % (base + mask - 1, name))
        pairs.append("%d %d" % (mask, mask - 1))
    params.append("IN# 4211 = " + " ".join(pairs))

    print("\n".join(lines4))
    print()
    print("\n".join(sorted(params)))
    print()
    print("\n".join(lines6))


main()
