#!/usr/bin/env python3
"""Writes the table screen's pictures: the fourteen button strips (cells from
the top: normal, pressed, disabled, selected), the rim highlight, the
beams-only backdrop, the hand and turn pointers and the ghost's plain pointer.

    python3 make_screen_art.py
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

OUTLINE = "#1c1c28"
FACE, FACE_LIGHT, FACE_DARK = "#8c9cb4", "#c8d4e4", "#3c485c"
DOWN, DOWN_DARK = "#64748c", "#283040"
OFF, OFF_TEXT = "#b4b4c4", "#80808e"
SELECTED = "#ffd040"
TEXT = "#ffffff"

# picture id, cell width, cell height, label (\n breaks a line), two-state
BUTTONS = [
    (21, 70, 31, "Light", True),
    (20, 56, 31, "Grid", True),
    (19, 59, 39, "Only\nbeams", True),
    (18, 60, 31, "Clear", False),
    (770, 23, 39, "?", False),
    (14, 61, 22, "Open", False),
    (15, 62, 22, "Save", False),
    (38, 58, 25, "Samples", False),
    (22, 76, 23, "Picture", False),
    (23, 84, 27, "Book", False),
    (17, 62, 23, "Example", False),
    (24, 68, 24, "Print", False),
    (67, 59, 39, "Probe", False),
    (239, 61, 23, "Show me", False),
]


def text(lines, cx, cy, size, fill):
    out = []
    n = len(lines)
    for i, line in enumerate(lines):
        y = cy + (i - (n - 1) / 2) * (size + 1) + size * 0.36
        out.append('<text x="%g" y="%g" font-family="DejaVu Sans" font-weight="bold" '
                   'font-size="%g" text-anchor="middle" fill="%s">%s</text>'
                   % (cx, y, size, fill, line))
    return "".join(out)


def cell(w, h, top, label, state):
    lines = label.split("\n")
    longest = max(len(s) for s in lines)
    size = min(13.0, (h - 8) / len(lines) - 1, (w - 6) / (0.66 * longest))
    r = min(6, h / 4)
    if state == "pressed":
        face, light, dark, fill, dy = DOWN, DOWN_DARK, FACE_LIGHT, TEXT, 1
    elif state == "disabled":
        face, light, dark, fill, dy = OFF, FACE_LIGHT, OFF_TEXT, OFF_TEXT, 0
    elif state == "selected":
        face, light, dark, fill, dy = SELECTED, "#fff0a0", "#a07820", OUTLINE, 0
    else:
        face, light, dark, fill, dy = FACE, FACE_LIGHT, FACE_DARK, TEXT, 0
    body = ('<rect x="1" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" '
            'stroke-width="1.5"/>' % (top + 1, w - 2, h - 2, r, face, OUTLINE))
    body += ('<path d="M %g %g H %g" stroke="%s" stroke-width="1.5"/>'
             % (r + 1, top + 2.5, w - r - 1, light))
    body += ('<path d="M %g %g H %g" stroke="%s" stroke-width="1.5"/>'
             % (r + 1, top + h - 2.5, w - r - 1, dark))
    shadow = "" if state in ("disabled", "selected") else text(
        lines, w / 2 + 1, top + h / 2 + dy + 1, size, OUTLINE)
    return body + shadow + text(lines, w / 2, top + h / 2 + dy, size, fill)


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n%s\n</svg>\n' % (w, h, w, h, body))


def write(name, content):
    with open(os.path.join(HERE, name), "w") as f:
        f.write(content)


def buttons():
    for pid, w, h, label, _ in BUTTONS:
        body = "".join(cell(w, h, k * h, label, s)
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
