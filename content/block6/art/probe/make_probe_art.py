#!/usr/bin/env python3
"""Writes the light probe's pictures: the probe alone (block 4, 926) and the
probe with its reading window, one per beam colour, for the left half of the
table (6920-6926: the window right of the tip) and the right half
(6927-6933: the window left of the tip). The tip is the picture's hot spot:
(14, 0) alone, (14, 67) and (174, 67) with the window."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
COLOURS = [("red", "#ff6a5a"), ("green", "#7aff6a"), ("yellow", "#fff46a"),
           ("blue", "#7a9aff"), ("magenta", "#ff6af0"), ("cyan", "#6afcff"),
           ("white", "#ffffff")]


def wand(x, y_tip, up):
    """A probe whose tip is at (x, y_tip), its handle above (up) or below."""
    d = -1 if up else 1
    return (f'<path d="M{x} {y_tip} L{x - 4} {y_tip + d * 12} L{x - 4} {y_tip + d * 60} '
            f'L{x + 4} {y_tip + d * 60} L{x + 4} {y_tip + d * 12} Z" fill="#b4b4c4" '
            f'stroke="#1c1c28" stroke-width="2"/>'
            f'<rect x="{x - 6}" y="{min(y_tip + d * 44, y_tip + d * 64)}" width="12" height="20" '
            f'rx="3" fill="#e03c3c" stroke="#1c1c28" stroke-width="2"/>')


def window(x, colour, name):
    return (f'<rect x="{x}" y="6" width="140" height="48" rx="10" fill="#e4e4ec" '
            f'stroke="#1c1c28" stroke-width="3"/>'
            f'<circle cx="{x + 28}" cy="30" r="16" fill="{colour}" stroke="#1c1c28" stroke-width="2"/>'
            f'<text x="{x + 52}" y="37" font-family="DejaVu Sans" font-weight="bold" '
            f'font-size="17" fill="#1c1c28">{name}</text>')


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{body}</svg>\n')


def main():
    with open(os.path.join(HERE, "..", "..", "..", "block4", "art", "files", "probe.svg"), "w") as f:
        f.write(svg(29, 68, wand(14, 1, False)))
    for c, (name, colour) in enumerate(COLOURS):
        # Tip at the bottom left, the window to its right.
        left = wand(14, 67, True) + window(30, colour, name)
        with open(os.path.join(HERE, f"left{c}.svg"), "w") as f:
            f.write(svg(190, 70, left))
        # Tip at the bottom right, the window to its left.
        right = wand(174, 67, True) + window(18, colour, name)
        with open(os.path.join(HERE, f"right{c}.svg"), "w") as f:
            f.write(svg(190, 70, right))


if __name__ == "__main__":
    main()
