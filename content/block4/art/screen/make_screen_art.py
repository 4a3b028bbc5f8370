#!/usr/bin/env python3
"""Writes the table screen's pictures: the fourteen button strips (cells from
the top: normal, pressed, disabled, selected), the rim highlight, the
beams-only backdrop, the hand and turn pointers and the ghost's plain pointer.

    python3 make_screen_art.py
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

OUTLINE = "#1c1c28"
FACE, FACE_LIGHT, FACE_DARK = "#8c9cb4", "#c8d4e4", "#3c485c"
DOWN, DOWN_DARK = "#64748c", "#283040"
OFF, OFF_TEXT = "#b4b4c4", "#80808e"
SELECTED = "#ffd040"
TEXT = "#ffffff"

# picture id, cell width, cell height, label (\n breaks a line), two-state,
# and the sides that lie on the screen's edge: the face leaves EDGE_GAP rows
# or columns of what is behind it there, so its outline shows whole. The
# screen puts several cells edge to edge; every face leaves CELL_GAP of its
# cell on the other sides, so two neighbours' outlines never touch.
BUTTONS = [
    (21, 70, 31, "Light", True, ""),
    (20, 56, 31, "Grid", True, ""),
    (19, 59, 39, "Only\nbeams", True, "bottom"),
    (18, 60, 31, "Clear", False, ""),
    (770, 23, 39, "?", False, "right bottom"),
    (14, 61, 22, "Open", False, ""),
    (15, 62, 22, "Save", False, ""),
    (38, 58, 25, "Samples", False, ""),
    (22, 76, 23, "Picture", False, ""),
    (23, 84, 27, "Book", False, ""),
    (17, 62, 23, "Example", False, ""),
    (24, 68, 24, "Print", False, ""),
    (67, 59, 39, "Probe", False, "bottom"),
    (239, 61, 23, "Show me", False, "bottom"),
]
EDGE_GAP = 2
CELL_GAP = 1
# Room between a label and the inside of the face's outline.
LABEL_MARGIN = 3


def font_advances(path):
    """The advance widths of a TrueType font's characters, in ems."""
    data = open(path, "rb").read()
    tables = {}
    for i in range(struct.unpack(">H", data[4:6])[0]):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode()] = offset
    units = struct.unpack(">H", data[tables["head"] + 18:tables["head"] + 20])[0]
    metrics = struct.unpack(">H", data[tables["hhea"] + 34:tables["hhea"] + 36])[0]
    hmtx = tables["hmtx"]
    cmap = tables["cmap"]
    glyphs = {}
    for i in range(struct.unpack(">H", data[cmap + 2:cmap + 4])[0]):
        platform, encoding, offset = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        sub = cmap + offset
        if (platform, encoding) != (3, 1) or struct.unpack(">H", data[sub:sub + 2])[0] != 4:
            continue
        segs = struct.unpack(">H", data[sub + 6:sub + 8])[0] // 2
        ends = struct.unpack(">%dH" % segs, data[sub + 14:sub + 14 + 2 * segs])
        at = sub + 16 + 2 * segs
        starts = struct.unpack(">%dH" % segs, data[at:at + 2 * segs])
        deltas = struct.unpack(">%dh" % segs, data[at + 2 * segs:at + 4 * segs])
        ranges = at + 4 * segs
        for s in range(segs):
            for c in range(starts[s], min(ends[s], 0x24F) + 1):
                ro = struct.unpack(">H", data[ranges + 2 * s:ranges + 2 * s + 2])[0]
                if ro == 0:
                    g = (c + deltas[s]) & 0xFFFF
                else:
                    p = ranges + 2 * s + ro + 2 * (c - starts[s])
                    g = struct.unpack(">H", data[p:p + 2])[0]
                    g = (g + deltas[s]) & 0xFFFF if g else 0
                glyphs[chr(c)] = g
    def advance(g):
        g = min(g, metrics - 1)
        return struct.unpack(">H", data[hmtx + 4 * g:hmtx + 4 * g + 2])[0] / units
    return {c: advance(g) for c, g in glyphs.items()}


ADVANCES = font_advances(LABEL_FONT)


def label_width(line, size):
    return sum(ADVANCES.get(c, 0.6) for c in line) * size


def text(lines, cx, cy, size, fill):
    out = []
    n = len(lines)
    # A last line with a descender sits a little higher, to keep it off the
    # face's lower edge.
    lift = size * 0.12 if any(c in lines[-1] for c in "gjpqy") else 0
    for i, line in enumerate(lines):
        y = cy + (i - (n - 1) / 2) * (size + 1) + size * 0.36 - lift
        out.append('<text x="%g" y="%g" font-family="DejaVu Sans" font-weight="bold" '
                   'font-size="%g" text-anchor="middle" fill="%s">%s</text>'
                   % (cx, y, size, fill, line))
    return "".join(out)


def cell(w, h, top, label, state, edges):
    lines = label.split("\n")
    # The face: the cell less the gap on each side, wider on the screen's edge.
    x0 = CELL_GAP
    y0 = top + CELL_GAP
    fw = w - CELL_GAP - (EDGE_GAP if "right" in edges else CELL_GAP)
    fh = h - CELL_GAP - (EDGE_GAP if "bottom" in edges else CELL_GAP)
    widest = max(label_width(s, 1.0) for s in lines)
    room = fw - 2 * (1.5 + LABEL_MARGIN) - 1  # the shadow lies one pixel to the right
    size = min(13.0, (fh - 10) / len(lines) - 1, room / widest)
    r = min(6, fh / 4)
    if state == "pressed":
        face, light, dark, fill, dy = DOWN, DOWN_DARK, FACE_LIGHT, TEXT, 1
    elif state == "disabled":
        face, light, dark, fill, dy = OFF, FACE_LIGHT, OFF_TEXT, OFF_TEXT, 0
    elif state == "selected":
        face, light, dark, fill, dy = SELECTED, "#fff0a0", "#a07820", OUTLINE, 0
    else:
        face, light, dark, fill, dy = FACE, FACE_LIGHT, FACE_DARK, TEXT, 0
    body = ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" '
            'stroke-width="1.5"/>' % (x0 + 1, y0 + 1, fw - 2, fh - 2, r, face, OUTLINE))
    body += ('<path d="M %g %g H %g" stroke="%s" stroke-width="1.5"/>'
             % (x0 + r + 1, y0 + 2.5, x0 + fw - r - 1, light))
    body += ('<path d="M %g %g H %g" stroke="%s" stroke-width="1.5"/>'
             % (x0 + r + 1, y0 + fh - 2.5, x0 + fw - r - 1, dark))
    cx = x0 + fw / 2
    cy = y0 + fh / 2 + dy
    shadow = "" if state in ("disabled", "selected") else text(
        lines, cx + 1, cy + 1, size, OUTLINE)
    return body + shadow + text(lines, cx, cy, size, fill)


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n%s\n</svg>\n' % (w, h, w, h, body))


def write(name, content):
    with open(os.path.join(HERE, name), "w") as f:
        f.write(content)


def buttons():
    for pid, w, h, label, _, edges in BUTTONS:
        body = "".join(cell(w, h, k * h, label, s, edges)
                       for k, s in enumerate(("normal", "pressed", "disabled", "selected")))
        write("button_%d.svg" % pid, svg(w, 4 * h, body))


def rim():
    # Shown at (214, 19) and clipped to one of the four 3-pixel rim strips.
    write("rim.svg", svg(406, 406,
                         '<rect x="1.5" y="1.5" width="403" height="403" fill="none" '
                         'stroke="#ffd040" stroke-width="3"/>'))


def backdrop():
    # Behind everything at (203, 9) while only the beams are shown.
    body = ('<rect x="0" y="0" width="428" height="426" rx="8" fill="#283040"/>'
            '<rect x="15" y="13" width="398" height="398" fill="#10141e"/>')
    write("beams_only.svg", svg(428, 426, body))


def pointers():
    hand = ('<path d="M 9 16 V 6 a 1.6 1.6 0 0 1 3.2 0 V 13 V 4 a 1.6 1.6 0 0 1 3.2 0 V 13 '
            'V 5 a 1.6 1.6 0 0 1 3.2 0 V 13 V 7 a 1.6 1.6 0 0 1 3.2 0 V 18 '
            'c 0 5 -3 8 -7 8 c -3 0 -5 -1 -7 -4 L 3 17 a 1.6 1.6 0 0 1 2.6 -1.8 Z" '
            'fill="#ffffff" stroke="#1c1c28" stroke-width="1.2"/>')
    fist = ('<path d="M 5 10 a 2 2 0 0 1 4 0 a 2 2 0 0 1 4 0 a 2 2 0 0 1 4 0 a 2 2 0 0 1 4 0 '
            'V 17 c 0 5 -3 7 -7 7 c -4 0 -9 -2 -9 -8 Z" fill="#ffffff" stroke="#1c1c28" '
            'stroke-width="1.2"/>')
    turn = ('<path d="M 7 2 A 5 5 0 1 0 12 7" fill="none" stroke="#1c1c28" '
            'stroke-width="4"/><path d="M 7 2 A 5 5 0 1 0 12 7" fill="none" '
            'stroke="#ffffff" stroke-width="2"/><path d="M 9 5 L 14 7 L 12 2 Z" '
            'fill="#ffffff" stroke="#1c1c28" stroke-width="1"/>')
    fixed = hand + ('<circle cx="22" cy="22" r="6" fill="#e03c3c" stroke="#1c1c28"/>'
                    '<path d="M 18 22 H 26" stroke="#ffffff" stroke-width="2"/>')
    arrow = ('<path d="M 1 1 V 21 L 6 16 L 10 25 L 13 24 L 9 15 L 16 15 Z" fill="#ffffff" '
             'stroke="#1c1c28" stroke-width="1.3"/>')
    for name, body in (("hand_open", hand), ("hand_closed", fist), ("turn", turn),
                       ("fixed", fixed), ("ghost_arrow", arrow)):
        write(name + ".svg", svg(28, 28, body))


if __name__ == "__main__":
    buttons()
    rim()
    backdrop()
    pointers()
