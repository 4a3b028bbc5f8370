#!/usr/bin/env python3
"""Writes the pictures of the lab's cabinet: the drawer buttons, the scroll
buttons, the exit button, and the window cover.

    python3 make_lab_art.py

Button strips are cells stacked top to bottom: normal, pressed, disabled,
selected."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

OUTLINE = "#1c1c28"
WOOD = ["#f6cc8c", "#e0ae70", "#c49058", "#a8703c", "#8c5828", "#5c3214"]
BRASS, BRASS_DARK = "#fff0a0", "#a07820"
STEEL_LIGHT, STEEL, STEEL_DARK, STEEL_DEEP = "#c8d4e4", "#8c9cb4", "#64748c", "#3c485c"
GREY_LIGHT, GREY, GREY_DARK = "#b4b4c4", "#80808e", "#50505c"
DRAWERS = ["#f05050", "#f89a2c", "#f8dc3c", "#50c050", "#4c8cf0", "#a868e0"]
GLASS, GLASS_EDGE = "#b4e0f4", "#78b4d4"
SILVER = "#c0ccd8"
WHITE, CREAM = "#ffffff", "#fff4c0"
RED, GREEN, BLUE, YELLOW = "#e03c3c", "#2c9c3c", "#2c64d8", "#ffd040"


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n%s\n</svg>\n' % (w, h, w, h, body))


def write(name, text):
    with open(os.path.join(HERE, name), "w") as f:
        f.write(text)


# --- the drawers' icons, drawn in a 20 x 16 box at (x, y) -----------------

def icon_lamp(x, y, c):
    return ('<rect x="%g" y="%g" width="12" height="10" rx="2" fill="%s" stroke="%s"/>'
            '<rect x="%g" y="%g" width="3" height="12" rx="1" fill="%s" stroke="%s"/>'
            '<path d="M %g %g l 5 -3 M %g %g l 5 0 M %g %g l 5 3" stroke="%s" stroke-width="1.5"/>'
            % (x, y + 3, STEEL, OUTLINE, x + 11, y + 2, YELLOW, OUTLINE,
               x + 15, y + 5, x + 15, y + 8, x + 15, y + 11, YELLOW))


def icon_mirror(x, y, c):
    return ('<rect x="%g" y="%g" width="18" height="5" fill="%s" stroke="%s" '
            'transform="rotate(-30 %g %g)"/>' % (x + 1, y + 6, SILVER, OUTLINE, x + 10, y + 8))


def icon_lens(x, y, c):
    return ('<path d="M %g %g Q %g %g %g %g Q %g %g %g %g Z" fill="%s" stroke="%s"/>'
            % (x + 10, y, x + 19, y + 8, x + 10, y + 16, x + 1, y + 8, x + 10, y,
               GLASS, OUTLINE))


def icon_filter(x, y, c):
    return ('<rect x="%g" y="%g" width="7" height="14" fill="%s" stroke="%s"/>'
            '<rect x="%g" y="%g" width="7" height="14" fill="%s" stroke="%s"/>'
            '<rect x="%g" y="%g" width="7" height="14" fill="%s" stroke="%s"/>'
            % (x, y + 1, RED, OUTLINE, x + 6, y + 1, GREEN, OUTLINE, x + 12, y + 1, BLUE, OUTLINE))


def icon_block(x, y, c):
    return ('<rect x="%g" y="%g" width="9" height="12" fill="%s" stroke="%s"/>'
            '<circle cx="%g" cy="%g" r="6" fill="%s" stroke="%s"/>'
            % (x, y + 3, GLASS, OUTLINE, x + 14, y + 8, STEEL, OUTLINE))


def icon_target(x, y, c):
    return ('<circle cx="%g" cy="%g" r="8" fill="%s" stroke="%s"/>'
            '<circle cx="%g" cy="%g" r="4.5" fill="%s" stroke="%s"/>'
            '<circle cx="%g" cy="%g" r="1.5" fill="%s"/>'
            % (x + 10, y + 8, WHITE, OUTLINE, x + 10, y + 8, RED, OUTLINE, x + 10, y + 8, WHITE))


ICONS = [icon_lamp, icon_mirror, icon_lens, icon_filter, icon_block, icon_target]


def drawer_cell(w, h, top, colour, icon, state):
    """One drawer front. Pressed and selected: the drawer is pulled out (a
    dark gap above it, the front lower and a shade darker); disabled: grey."""
    body = ""
    pulled = state in (1, 3)
    fill = GREY_LIGHT if state == 2 else colour
    dy = 3 if pulled else 0
    if pulled:
        body += '<rect x="0" y="%g" width="%d" height="%d" fill="%s"/>' % (top, w, h, WOOD[5])
    body += ('<rect x="1" y="%g" width="%d" height="%d" rx="3" fill="%s" stroke="%s" '
             'stroke-width="1.5"/>' % (top + 1 + dy, w - 2, h - 2 - dy, fill, OUTLINE))
    # A light top edge, and for selected a bright rim.
    body += ('<rect x="3" y="%g" width="%d" height="2" rx="1" fill="%s" opacity="0.6"/>'
             % (top + 2.5 + dy, w - 6, WHITE))
    if state == 3:
        body += ('<rect x="2.5" y="%g" width="%d" height="%d" rx="2" fill="none" stroke="%s" '
                 'stroke-width="1.5"/>' % (top + 2.5 + dy, w - 5, h - 5 - dy, YELLOW))
    # The handle, and the drawer's icon.
    cy = top + dy + (h - dy) / 2
    body += ('<rect x="%g" y="%g" width="14" height="6" rx="3" fill="%s" stroke="%s"/>'
             % (w - 20, cy - 3, BRASS if state != 2 else GREY, OUTLINE))
    g = icon(8, cy - 8, colour)
    if state == 2:
        g = '<g opacity="0.45">%s</g>' % g
    body += g
    return body


def strip(w, h, cell):
    return svg(w, 4 * h, "".join(cell(k * h, k) for k in range(4)))


def arrow_cell(w, h, top, up, state):
    pressed = state in (1, 3)
    fill = GREY_LIGHT if state == 2 else (STEEL if pressed else STEEL_LIGHT)
    dy = 1 if pressed else 0
    body = ('<rect x="1" y="%g" width="%d" height="%d" rx="4" fill="%s" stroke="%s" '
            'stroke-width="1.5"/>' % (top + 1, w - 2, h - 2, fill, OUTLINE))
    cx, cy = w / 2, top + h / 2 + dy
    tip = -6 if up else 6
    arrow = GREY if state == 2 else (YELLOW if state == 3 else "#2c64d8")
    body += ('<path d="M %g %g L %g %g L %g %g Z" fill="%s" stroke="%s" stroke-width="1"/>'
             % (cx - 10, cy - tip / 2, cx + 10, cy - tip / 2, cx, cy + tip, arrow, OUTLINE))
    return body


def exit_cell(w, h, top, state):
    pressed = state in (1, 3)
    dy = 1 if pressed else 0
    fill = GREY_LIGHT if state == 2 else ("#b02c2c" if pressed else RED)
    body = ('<rect x="1" y="%g" width="%d" height="%d" rx="5" fill="%s" stroke="%s" '
            'stroke-width="1.5"/>' % (top + 1, w - 2, h - 2, fill, OUTLINE))
    # A door with an arrow leaving through it.
    body += ('<rect x="9" y="%g" width="14" height="20" fill="%s" stroke="%s"/>'
             '<circle cx="20" cy="%g" r="1.3" fill="%s"/>'
             % (top + 5 + dy, WOOD[2], OUTLINE, top + 16 + dy, BRASS))
    body += ('<path d="M 27 %g h 10 v -4 l 8 7 l -8 7 v -4 h -10 Z" fill="%s" stroke="%s"/>'
             % (top + 13 + dy, WHITE, OUTLINE))
    return body


def cover():
    # A rolled-down wooden shutter over the window.
    w, h = 68, 168
    body = '<rect x="0" y="0" width="%d" height="%d" rx="3" fill="%s" stroke="%s" stroke-width="1.5"/>' % (
        w, h, WOOD[3], OUTLINE)
    for y in range(6, h - 4, 12):
        body += '<rect x="3" y="%d" width="%d" height="9" rx="2" fill="%s"/>' % (y, w - 6, WOOD[2])
        body += '<rect x="3" y="%d" width="%d" height="2" fill="%s"/>' % (y, w - 6, WOOD[1])
    body += '<rect x="24" y="%d" width="20" height="6" rx="3" fill="%s" stroke="%s"/>' % (
        h - 12, BRASS, OUTLINE)
    return svg(w, h, body)


def main():
    sizes = [(72, 27), (75, 24), (76, 24), (76, 24), (76, 24), (72, 36)]
    for d, (w, h) in enumerate(sizes):
        write("drawer%d.svg" % (d + 1),
              strip(w, h, lambda top, k, w=w, h=h, d=d: drawer_cell(w, h, top, DRAWERS[d],
                                                                     ICONS[d], k)))
    write("scroll_up.svg", strip(70, 21, lambda top, k: arrow_cell(70, 21, top, True, k)))
    write("scroll_down.svg", strip(70, 22, lambda top, k: arrow_cell(70, 22, top, False, k)))
    write("exit.svg", strip(51, 31, lambda top, k: exit_cell(51, 31, top, k)))
    write("cover.svg", cover())


if __name__ == "__main__":
    main()
