#!/usr/bin/env python3
"""Writes the book's chrome pictures (section backgrounds, tabs, buttons,
lamp, demo frame, borders) as SVG files beside this script, and the quick
panel's frame pictures into the lab's block. Colours are the book palette's
entries 10-25 and its ramps, so the pictures match every section.

Run it again after a change; the SVG files are the sources the build reads."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
LAB = os.path.join(HERE, "..", "..", "block4", "art", "quick")

INK = "#1c1c28"
FRAME = "#3c3c4c"
WHITE = "#ffffff"
PALE = "#e4e4ec"
LIGHTGREY = "#b4b4c4"
GREY = "#80808e"
DARKGREY = "#50505c"
CREAM = "#fff4c0"
YELLOW = "#ffd040"
RED = "#e03c3c"
GREEN = "#2c9c3c"
BLUE = "#2c64d8"
ORANGE = "#f08c1c"
PAPER = "#fffcf0"
PAPER_DARK = "#e8dcbc"
LEATHER = "#c8783c"
LEATHER_DARK = "#5c2c10"
COVER = "#142858"

SECTIONS = {  # base id: (name, accent)
    5100: ("light", YELLOW),
    5400: ("sound", GREEN),
    5700: ("electricity", BLUE),
}


def svg(w, h, body, note):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<!-- {note} -->\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{body}</svg>\n')


def write(folder, name, w, h, body, note):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w") as f:
        f.write(svg(w, h, body, note))


def rows(w, h, count, draw):
    """A strip of `count` cells of w x h stacked top to bottom; draw(row)
    returns the cell's SVG in its own coordinates."""
    return "".join(f'<g transform="translate(0 {r * h})">{draw(r)}</g>\n'
                   for r in range(count))


def button_face(w, h, row, accent, icon):
    """Row 0 up, 1 pressed, 2 disabled."""
    fill = {0: accent, 1: DARKGREY, 2: LIGHTGREY}[row]
    ink = {0: INK, 1: WHITE, 2: GREY}[row]
    off = 1 if row == 1 else 0
    return (f'<rect x="{1 + off}" y="{1 + off}" width="{w - 3}" height="{h - 3}" rx="6" '
            f'fill="{fill}" stroke="{INK}" stroke-width="2"/>'
            f'<g transform="translate({off} {off})" fill="{ink}" stroke="{ink}">{icon(w, h)}</g>')


def icon_back(w, h):
    cx, cy = w / 2, h / 2
    return (f'<path d="M{cx + 8} {cy + 7} A8 8 0 1 0 {cx - 6} {cy - 2}" fill="none" '
            f'stroke-width="3"/><path d="M{cx - 12} {cy - 5} L{cx - 3} {cy - 8} '
            f'L{cx - 6} {cy + 2} Z" stroke="none"/>')


def icon_arrow(direction):
    def draw(w, h):
        cx, cy = w / 2, h / 2
        d = 5 * direction
        return f'<path d="M{cx - d} {cy - 5} L{cx + d} {cy} L{cx - d} {cy + 5} Z" stroke="none"/>'
    return draw


def icon_print(w, h):
    return (f'<rect x="{w/2 - 9}" y="{h/2 - 10}" width="18" height="8" fill="{WHITE}" '
            f'stroke-width="1.5"/><rect x="{w/2 - 14}" y="{h/2 - 3}" width="28" height="11" '
            f'rx="2" stroke="none"/><rect x="{w/2 - 8}" y="{h/2 + 4}" width="16" height="8" '
            f'fill="{WHITE}" stroke-width="1.5"/>')


def icon_contents(w, h):
    return "".join(f'<rect x="{w/2 - 12}" y="{h/2 - 9 + 6 * i}" width="24" height="3" '
                   f'stroke="none"/>' for i in range(4))


def icon_scroll(direction):
    def draw(w, h):
        cx, cy = w / 2, h / 2
        d = 4 * direction
        return f'<path d="M{cx - 6} {cy + d} L{cx} {cy - d} L{cx + 6} {cy + d} Z" stroke="none"/>'
    return draw


def tab(accent, symbol):
    def draw(row):
        fill = {0: accent, 1: DARKGREY, 2: LIGHTGREY}[row]
        return (f'<path d="M25 2 L8 2 Q2 2 2 10 L2 70 Q2 78 8 78 L25 78 Z" fill="{fill}" '
                f'stroke="{INK}" stroke-width="2"/>{symbol(13, 40, INK if row != 1 else WHITE)}')
    return draw


def sym_sun(x, y, c):
    rays = "".join(f'<line x1="{x}" y1="{y}" x2="{x + dx}" y2="{y + dy}" stroke="{c}" '
                   f'stroke-width="2"/>' for dx, dy in
                   ((0, -10), (0, 10), (-8, 0), (8, 0), (6, 6), (-6, -6), (6, -6), (-6, 6)))
    return rays + f'<circle cx="{x}" cy="{y}" r="5" fill="{c}"/>'


def sym_bolt(x, y, c):
    return (f'<path d="M{x + 3} {y - 11} L{x - 5} {y + 1} L{x} {y + 1} L{x - 3} {y + 11} '
            f'L{x + 5} {y - 2} L{x} {y - 2} Z" fill="{c}"/>')


def sym_note(x, y, c):
    return (f'<ellipse cx="{x - 2}" cy="{y + 7}" rx="4" ry="3" fill="{c}"/>'
            f'<line x1="{x + 2}" y1="{y + 7}" x2="{x + 2}" y2="{y - 9}" stroke="{c}" '
            f'stroke-width="2"/><path d="M{x + 2} {y - 9} L{x + 7} {y - 5}" stroke="{c}" '
            f'stroke-width="2"/>')


def sym_book(x, y, c):
    return (f'<rect x="{x - 7}" y="{y - 9}" width="14" height="18" rx="2" fill="none" '
            f'stroke="{c}" stroke-width="2"/><line x1="{x - 3}" y1="{y - 9}" x2="{x - 3}" '
            f'y2="{y + 9}" stroke="{c}" stroke-width="2"/>')


TABS = {5: (YELLOW, sym_sun), 6: (GREEN, sym_note), 7: (BLUE, sym_bolt), 8: (CREAM, sym_book)}
TAB_NOTES = {5: "light", 6: "sound", 7: "electricity", 8: "title page"}


def exit_strip(accent):
    # 2 rows (up, pressed) x 5 columns; the columns are the sections' looks.
    tints = [accent, CREAM, YELLOW, GREEN, BLUE]
    body = ""
    for r in range(2):
        for c in range(5):
            fill = tints[c] if r == 0 else DARKGREY
            ink = INK if r == 0 else WHITE
            x, y = c * 70, r * 38
            body += (f'<g transform="translate({x} {y})"><rect x="1" y="1" width="67" height="35" '
                     f'rx="8" fill="{fill}" stroke="{INK}" stroke-width="2"/>'
                     f'<rect x="10" y="7" width="16" height="23" fill="{LEATHER_DARK}" '
                     f'stroke="{ink}" stroke-width="1.5"/>'
                     f'<path d="M34 18 L56 18 M48 11 L57 18 L48 25" fill="none" stroke="{ink}" '
                     f'stroke-width="3"/></g>\n')
    return body


def demo_window(accent):
    # Row k has k label wells beside the demo buttons, row 0 none. The cell
    # reaches below the book's page, so the panel stops short of the page's
    # edge and leaves the cell's last rows clear.
    body = ""
    for k in range(5):
        cell = (f'<rect x="1" y="1" width="231" height="148" rx="10" fill="{PAPER_DARK}" '
                f'stroke="{INK}" stroke-width="2"/><rect x="4" y="4" width="225" height="8" '
                f'rx="4" fill="{accent}"/>')
        for i, by in enumerate((5, 45, 83, 123)[:k]):
            cell += (f'<circle cx="19" cy="{by + 11}" r="13" fill="{FRAME}"/>'
                     f'<rect x="52" y="{by + 2}" width="144" height="21" rx="5" fill="{PAPER}" '
                     f'stroke="{GREY}" stroke-width="1.5"/>')
        body += f'<g transform="translate(0 {k * 168})">{cell}</g>\n'
    return body


def demo_buttons(accent):
    def draw(row):
        fill = accent if row == 0 else ORANGE
        off = 1 if row == 1 else 0
        return (f'<circle cx="{12 + off}" cy="{11 + off}" r="10" fill="{fill}" stroke="{INK}" '
                f'stroke-width="2"/><path d="M{9 + off} {6 + off} L{17 + off} {11 + off} '
                f'L{9 + off} {16 + off} Z" fill="{INK}"/>')
    return rows(24, 23, 2, draw)


def section_background(name, accent):
    body = (f'<rect width="640" height="480" fill="{COVER}"/>'
            f'<rect x="30" y="4" width="606" height="472" rx="14" fill="{LEATHER}" '
            f'stroke="{INK}" stroke-width="3"/>'
            f'<rect x="40" y="14" width="290" height="452" rx="6" fill="{PAPER}" '
            f'stroke="{INK}" stroke-width="2"/>'
            f'<rect x="336" y="14" width="290" height="452" rx="6" fill="{PAPER}" '
            f'stroke="{INK}" stroke-width="2"/>'
            f'<rect x="329" y="10" width="8" height="460" fill="{LEATHER_DARK}"/>'
            f'<rect x="46" y="20" width="92" height="6" rx="3" fill="{accent}"/>'
            f'<rect x="342" y="20" width="278" height="6" rx="3" fill="{accent}"/>'
            f'<rect x="342" y="18" width="278" height="288" rx="6" fill="{WHITE}" '
            f'stroke="{PAPER_DARK}" stroke-width="2"/>'
            f'<rect x="247" y="83" width="25" height="303" rx="4" fill="{PAPER_DARK}"/>')
    return body


def main():
    for base, (name, accent) in SECTIONS.items():
        folder = os.path.join(HERE, name)
        write(folder, "background.svg", 640, 480, section_background(name, accent),
              f"The {name} section's open book.")
        for n, (tint, symbol) in TABS.items():
            write(folder, f"tab{n}.svg", 26, 240, rows(26, 80, 3, tab(tint, symbol)),
                  f"The {TAB_NOTES[n]} tab inside a section: up, pressed, disabled.")
        write(folder, "demo_buttons.svg", 24, 46, demo_buttons(accent),
              "A demo button: up, down.")
        write(folder, "demo_window.svg", 234, 840, demo_window(accent),
              "The demo window for 0 to 4 demos.")
        for n, (w, h, icon, note) in {
                10: (40, 38, icon_back, "back"),
                12: (23, 19, icon_arrow(-1), "previous page"),
                13: (22, 19, icon_arrow(1), "next page"),
                16: (48, 37, icon_print, "print"),
                17: (21, 15, icon_scroll(1), "scroll up"),
                18: (21, 15, icon_scroll(-1), "scroll down"),
                20: (48, 37, icon_contents, "contents")}.items():
            write(folder, f"button{n}.svg", w, h * 3,
                  rows(w, h, 3, lambda r, w=w, h=h, icon=icon: button_face(w, h, r, accent, icon)),
                  f"The {note} button: up, pressed, disabled.")
        write(folder, "exit.svg", 350, 76, exit_strip(accent),
              "The exit button: up and pressed, one column a section.")

    title = os.path.join(HERE, "title")
    for n, tint, symbol, note in ((15, YELLOW, sym_sun, "light"), (16, GREEN, sym_note, "sound"),
                                  (17, BLUE, sym_bolt, "electricity"),
                                  (18, CREAM, sym_book, "title page")):
        write(title, f"tab{n}.svg", 26, 240, rows(26, 80, 3, tab(tint, symbol)),
              f"The {note} tab on the title page: up, pressed, disabled.")
    write(title, "exit.svg", 350, 76, exit_strip(CREAM), "The exit button on the title page.")
    write(title, "lamp.svg", 10, 20,
          f'<circle cx="5" cy="5" r="4" fill="{GREY}" stroke="{INK}"/>'
          f'<circle cx="5" cy="15" r="4" fill="{YELLOW}" stroke="{INK}"/>',
          "A progress lamp: unlit, lit.")

    shared = os.path.join(HERE, "shared")
    write(shared, "border.svg", 185, 3, f'<rect width="185" height="3" fill="{LEATHER}"/>',
          "The line above and below the page text.")
    write(shared, "caret.svg", 2, 12, f'<rect width="2" height="12" fill="{INK}"/>',
          "The text caret.")
    write(shared, "print_backdrop.svg", 640, 480,
          f'<rect width="640" height="480" fill="{WHITE}"/>'
          f'<rect x="4" y="4" width="632" height="472" fill="none" stroke="{GREY}" '
          f'stroke-width="2"/>', "The sheet a page is printed on.")

    # The lab's slide-in help panel: card, close, previous and next. The card
    # comes to rest at (332, 260) and reaches the screen's right and bottom
    # edges, so the table buttons in that corner are under it whole rather
    # than peeking out below; only its left and top edges are drawn.
    write(LAB, "panel.svg", 308, 220,
          f'<path d="M0 220 V13 Q0 0 13 0 H308 V220 Z" fill="{CREAM}"/>'
          f'<path d="M1.5 220 V13.5 Q1.5 1.5 13.5 1.5 H308" fill="none" stroke="{INK}" '
          f'stroke-width="3"/><rect x="46" y="23" width="208" height="148" '
          f'rx="4" fill="{WHITE}" stroke="{GREY}" stroke-width="2"/>',
          "The help panel's card; its pages show in the white window.")
    # The tab's cell reaches one row past the screen's bottom: the tab keeps
    # to the cell's upper rows, its lower outline two rows above the edge.
    write(LAB, "close.svg", 24, 84, rows(24, 42, 2, lambda r: (
        f'<path d="M23 2 L8 2 Q2 2 2 8 L2 31 Q2 37 8 37 L23 37 Z" '
        f'fill="{RED if r == 0 else DARKGREY}" stroke="{INK}" stroke-width="2"/>'
        f'<path d="M8 14 L17 25 M17 14 L8 25" stroke="{WHITE}" stroke-width="3"/>')),
        "The help panel's close tab: up, pressed.")
    for name, direction in (("previous", -1), ("next", 1)):
        write(LAB, f"{name}.svg", 26, 56, rows(26, 28, 2, lambda r, d=direction: button_face(
            26, 28, r, YELLOW, icon_arrow(d))), f"The help panel's {name} page button.")


if __name__ == "__main__":
    main()
