#!/usr/bin/env python3
"""Writes the hosts' little shows: the pictures, scripts and voice recipes of
the remarks, exchanges, picture gags and two-character scenes, the drawer
hints and drawer slides of the parts bin, the hosts' gestures, and the
manifest lines of blocks 4 and 8 that name them.

    python3 make_gag_art.py

A picture sequence is a run of animation scripts (id, id + 1, ...) played
together; the clip bank ('IN#' 4453) gives each sequence its length. The
scene table ('IN#' 4454) gives the lines of each scene. Scripts name
pictures and sounds of block 4 by their module ids below 1000."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
BLOCK4 = os.path.normpath(os.path.join(HERE, "..", ".."))
BLOCK8 = os.path.normpath(os.path.join(BLOCK4, "..", "block8"))

OUTLINE = "#1c1c28"
SKINS = ["#ffd8b0", "#e0a878", "#a8704c", "#f4c8a0"]
YELLOW, ORANGE, RED, GREEN, BLUE, PURPLE, TEAL = (
    "#ffd040", "#f08c1c", "#e03c3c", "#2c9c3c", "#2c64d8", "#8c4cc8", "#1cb0b0")
WHITE, CREAM, GREY, DARK = "#ffffff", "#fff4c0", "#b4b4c4", "#3c3c48"
GLASS = "#b4e0f4"


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n%s\n</svg>\n' % (w, h, w, h, body))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


# --- the parts bin: drawer hints and drawer slides ---------------------------

# Drawer button sizes, and where the bin puts a drawer's hint relative to
# its button (so a hint is a ring a little larger than the button).
DRAWERS = [(72, 27, 0, 0), (75, 24, -3, -2), (76, 24, -3, -2), (76, 24, -3, -1),
           (76, 24, -3, 0), (72, 36, -3, 0)]


def drawer_hint(w, h):
    return ('<rect x="2" y="2" width="%g" height="%g" rx="6" fill="none" stroke="%s" '
            'stroke-width="4"/><rect x="2" y="2" width="%g" height="%g" rx="6" fill="none" '
            'stroke="%s" stroke-width="1"/>' % (w - 4, h - 4, YELLOW, w - 4, h - 4, OUTLINE))


def overlay_panel():
    # A card that would lie over the table, whose shape takes the clicks.
    return ('<rect x="2" y="2" width="156" height="96" rx="12" fill="%s" stroke="%s" '
            'stroke-width="3"/><rect x="12" y="12" width="136" height="54" rx="6" fill="%s" '
            'stroke="%s" stroke-width="2"/><circle cx="80" cy="82" r="8" fill="%s" '
            'stroke="%s" stroke-width="2"/>' % (CREAM, OUTLINE, GLASS, OUTLINE, YELLOW, OUTLINE))


def bin_items(lines4):
    for d, (w, h, dx, dy) in enumerate(DRAWERS, 1):
        hw, hh = w - 2 * dx, h - 2 * dy
        name = "drawer_hint%d.svg" % d
        write(os.path.join(BLOCK4, "art", "hints", name), svg(hw, hh, drawer_hint(hw, hh)))
        lines4.append("SPR %d art/hints/%s size=%dx%d colors=10-25;68-245" %
                      (4395 + d, name, hw, hh))
    write(os.path.join(BLOCK4, "art", "hints", "overlay_panel.svg"),
          svg(160, 100, overlay_panel()))
    lines4.append("# The card over the table whose opaque pixels take the clicks.")
    lines4.append("SPR 4236 art/hints/overlay_panel.svg size=160x100 colors=10-25;68-245")
    lines4.append("# A drawer button slides in from the left when its drawer fills")
    lines4.append("# (199 + drawer) and out again when it empties (209 + drawer).")
    for d in range(1, 7):
        picture = 29 + d
        show = ["sprite %d" % picture, "move -60 0", "in: move 12 0", "wait 1", "loop 5 in"]
        hide = ["out: move -12 0", "wait 1", "loop 5 out"]
        script(lines4, 199 + d, "drawer%d_show" % d, show)
        script(lines4, 209 + d, "drawer%d_hide" % d, hide)


# --- people ------------------------------------------------------------------

def head(cx, cy, r, skin, hair, talking, style):
    body = ""
    if style == "sun":
        for k in range(12):
            import math
            a = math.radians(30 * k)
            body += ('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s" stroke-width="4" '
                     'stroke-linecap="round"/>' % (cx + (r + 2) * math.cos(a),
                                                   cy + (r + 2) * math.sin(a),
                                                   cx + (r + 8) * math.cos(a),
                                                   cy + (r + 8) * math.sin(a), ORANGE))
        body += '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="2"/>' % (
            cx, cy, r, YELLOW, OUTLINE)
    elif style == "bulb":
        body += ('<rect x="%g" y="%g" width="%g" height="%g" rx="2" fill="%s" stroke="%s" '
                 'stroke-width="2"/>' % (cx - r * 0.45, cy + r * 0.8, r * 0.9, r * 0.5, GREY,
                                         OUTLINE))
        body += '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="2"/>' % (
            cx, cy, r, CREAM, OUTLINE)
    else:
        body += '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="2"/>' % (
            cx, cy, r, skin, OUTLINE)
        if style == "bun":
            body += ('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="2"/>' %
                     (cx, cy - r - 3, r * 0.4, hair, OUTLINE))
        body += ('<path d="M%g %g A%g %g 0 0 1 %g %g Z" fill="%s" stroke="%s" stroke-width="2"/>' %
                 (cx - r, cy - 2, r, r, cx + r, cy - 2, hair, OUTLINE))
    eye = r * 0.35
    body += '<circle cx="%g" cy="%g" r="2.5" fill="%s"/>' % (cx - eye, cy + 2, OUTLINE)
    body += '<circle cx="%g" cy="%g" r="2.5" fill="%s"/>' % (cx + eye, cy + 2, OUTLINE)
    if talking:
        body += ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#8c2020" stroke="%s" '
                 'stroke-width="1.5"/>' % (cx, cy + r * 0.5, r * 0.25, r * 0.2, OUTLINE))
    else:
        body += ('<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="2"/>' %
                 (cx - r * 0.3, cy + r * 0.45, cx, cy + r * 0.7, cx + r * 0.3, cy + r * 0.45,
                  OUTLINE))
    return body


def torso(x, y, w, h, shirt, arms_up):
    body = ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" '
            'stroke-width="2"/>' % (x + 4, y, w - 8, h - 4, w / 4, shirt, OUTLINE))
    if arms_up:
        body += ('<path d="M%g %g L%g %g M%g %g L%g %g" stroke="%s" stroke-width="6" '
                 'stroke-linecap="round"/>' % (x + 6, y + 10, x, y - 6, x + w - 6, y + 10,
                                               x + w, y - 6, shirt))
    return body


# Each head design: (skin, hair, style, radius). A character's pictures are
# its whole figure at rest, its body while it speaks, and its speaking head,
# drawn so that body and head meet where the scene puts them.
HEADS = {
    8293: (SKINS[0], "#6c3c1c", "bun", 16),
    8281: (None, None, "sun", 14),
    8323: (SKINS[1], "#1c1c28", "short", 16),
    8311: (None, None, "bulb", 14),
    4708: (SKINS[2], "#2c1c10", "short", 16),
    4684: (SKINS[3], "#c8a040", "bun", 15),
    8620: (SKINS[0], "#8c4c1c", "short", 15),
}
# The preload lists the gag player loads for a scene's first and second
# characters, by their speaking head.
PRELOADS = [{8293: 120, 8323: 121, 4708: 122}, {8281: 123, 8311: 124, 4684: 125, 8620: 126}]
SHIRTS = [ORANGE, GREEN, PURPLE, BLUE, TEAL, RED, YELLOW]

# The scenes' characters as the gag player places them: (rest sprite, rest
# place, speaking sprite, speaking place, head sprite, head place).
SCENES = [
    ((8100, (194, 261), 8304, (194, 294), 8293, (205, 255)),
     (8118, (315, 292), 8292, (315, 336), 8281, (328, 292))),
    ((8131, (194, 253), 8334, (194, 253), 8323, (209, 260)),
     (8149, (315, 301), 8322, (315, 336), 8311, (328, 301))),
    ((4682, (194, 261), 8342, (194, 294), 4708, (205, 255)),
     (4681, (266, 292), 4695, (266, 336), 4684, (279, 292))),
    ((8336, (235, 298), 8614, (235, 315), 4708, (281, 289)),
     (8281, (324, 298), 2, (327, 298), 8281, (324, 298))),
    ((4696, (194, 254), 8616, (198, 277), 4708, (195, 250)),
     (4592, (300, 328), 4683, (300, 338), 4684, (320, 328))),
    ((8362, (201, 290), 8617, (201, 289), 8323, (254, 296)),
     (8311, (290, 305), 2, (293, 305), 8311, (290, 305))),
    ((4593, (185, 300), 4720, (185, 333), 4708, (208, 294)),
     (4719, (342, 313), 8619, (342, 313), 8620, (351, 362))),
]


def head_picture(sprite, talking):
    skin, hair, style, r = HEADS[sprite]
    size = 2 * r + 20
    return size, head(size / 2, size / 2, r, skin, hair, talking, style)


def character_pictures(pictures):
    done = set()
    for n, scene in enumerate(SCENES):
        for k, (rest, rp, speak, sp, head_id, hp) in enumerate(scene):
            shirt = SHIRTS[(2 * n + k) % len(SHIRTS)]
            if head_id not in done:
                size, body = head_picture(head_id, True)
                pictures[head_id] = (size, size, body)
                done.add(head_id)
            if rest == head_id:
                continue  # a face alone: its head is its figure
            size = head_picture(head_id, False)[0]
            # The body starts below the head; the speaking body where the
            # scene puts it.
            bw, bh = 56, 64
            hx, hy = hp[0] - rp[0], max(0, hp[1] - rp[1])
            # The body stands under the head, as low as the speaking body.
            bx = max(0, hx + size // 2 - bw // 2)
            by = max(sp[1] - rp[1], hy + size - 12)
            w = max(hx + size, bx + bw) + 2
            h = max(hy + size, by + bh) + 2
            _, closed = head_picture(head_id, False)
            figure = torso(bx, by, bw, bh, shirt, False)
            figure += '<g transform="translate(%g %g)">%s</g>' % (hx, hy, closed)
            if rest not in pictures:
                pictures[rest] = (w, h, figure)
            if speak != 2 and speak not in pictures:
                # The speaking body lifts its arms where the resting one
                # stands; its head is drawn apart.
                ox, oy = max(0, rp[0] + bx - sp[0]), rp[1] + by - sp[1]
                pictures[speak] = (ox + bw + 2, oy + bh + 2,
                                   torso(ox, oy + 8, bw, bh - 8, shirt, True))


# --- props -------------------------------------------------------------------

def star(cx, cy, r, fill):
    import math
    pts = []
    for k in range(10):
        a = math.radians(-90 + 36 * k)
        rr = r if k % 2 == 0 else r * 0.45
        pts.append("%.1f,%.1f" % (cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return '<polygon points="%s" fill="%s" stroke="%s" stroke-width="2"/>' % (
        " ".join(pts), fill, OUTLINE)


def rainbow():
    body = ""
    colours = [RED, ORANGE, YELLOW, GREEN, BLUE, PURPLE]
    for i, c in enumerate(colours):
        r = 56 - 6 * i
        body += ('<path d="M%g 60 A%g %g 0 0 1 %g 60" fill="none" stroke="%s" '
                 'stroke-width="6"/>' % (60 - r, r, r, 60 + r, c))
    return body


def sun():
    return head(30, 30, 18, None, None, False, "sun")


def moon():
    return ('<path d="M32 4 A22 22 0 1 0 46 42 A17 17 0 1 1 32 4 Z" fill="%s" stroke="%s" '
            'stroke-width="2"/>' % (CREAM, OUTLINE))


def torch():
    return ('<rect x="2" y="9" width="40" height="14" rx="4" fill="%s" stroke="%s" '
            'stroke-width="2"/><path d="M42 6 L56 2 L56 30 L42 26 Z" fill="%s" stroke="%s" '
            'stroke-width="2"/>' % (RED, OUTLINE, GREY, OUTLINE))


def prism():
    return ('<polygon points="30,4 56,48 4,48" fill="%s" stroke="%s" stroke-width="2"/>' %
            (GLASS, OUTLINE))


def hand_mirror():
    return ('<rect x="21" y="34" width="8" height="22" rx="3" fill="%s" stroke="%s" '
            'stroke-width="2"/><ellipse cx="25" cy="20" rx="18" ry="18" fill="%s" '
            'stroke="%s" stroke-width="3"/><path d="M15 14 L22 8" stroke="%s" '
            'stroke-width="3"/>' % (ORANGE, OUTLINE, GLASS, OUTLINE, WHITE))


def glasses():
    return ('<circle cx="14" cy="14" r="11" fill="%s" stroke="%s" stroke-width="3"/>'
            '<circle cx="46" cy="14" r="11" fill="%s" stroke="%s" stroke-width="3"/>'
            '<path d="M25 12 Q30 7 35 12" fill="none" stroke="%s" stroke-width="3"/>' %
            (GLASS, OUTLINE, GLASS, OUTLINE, OUTLINE))


def firefly():
    return ('<ellipse cx="10" cy="6" rx="7" ry="4" fill="%s" stroke="%s" stroke-width="1"/>'
            '<ellipse cx="14" cy="11" rx="6" ry="4" fill="#e8ff60" stroke="%s" '
            'stroke-width="1"/><circle cx="5" cy="11" r="3" fill="%s"/>' %
            (WHITE, OUTLINE, OUTLINE, DARK))


def bulb():
    return head(20, 20, 14, None, None, False, "bulb") + (
        '<path d="M4 4 L0 0 M36 4 L40 0 M20 0 L20 -4" stroke="%s" stroke-width="2"/>' % YELLOW)


def frame():
    return ('<rect x="3" y="3" width="194" height="134" rx="10" fill="none" stroke="%s" '
            'stroke-width="6"/><rect x="3" y="3" width="194" height="134" rx="10" fill="none" '
            'stroke="%s" stroke-width="1.5"/>' % (YELLOW, OUTLINE))


def laugh():
    return ('<text x="40" y="30" font-family="DejaVu Sans" font-weight="bold" font-size="24" '
            'text-anchor="middle" fill="%s" stroke="%s" stroke-width="1">Ha ha!</text>' %
            (YELLOW, OUTLINE))


PROPS = {
    620: ("rainbow", 120, 64, rainbow()),
    621: ("sun", 60, 60, sun()),
    622: ("moon", 50, 50, moon()),
    623: ("torch", 58, 32, torch()),
    624: ("prism", 60, 52, prism()),
    625: ("hand_mirror", 50, 58, hand_mirror()),
    626: ("glasses", 60, 28, glasses()),
    627: ("firefly", 20, 16, firefly()),
    628: ("star", 40, 40, star(20, 20, 18, YELLOW)),
    629: ("bulb", 40, 44, bulb()),
    630: ("frame", 200, 140, frame()),
    631: ("laugh", 80, 40, laugh()),
}


# --- scripts and voices --------------------------------------------------------

SCRIPTS = []
SOUNDS = []
# The pictures and sounds each script shows and plays, in order of use.
USES = {}


def script(lines4, ani, name, instructions):
    path = os.path.join(BLOCK4, "gags", name + ".ani")
    write(path, "\n".join(instructions) + "\n")
    lines4.append("ANI %d gags/%s.ani" % (4000 + ani, name))
    pictures, sounds = [], []
    for line in instructions:
        words = line.split(":")[-1].split()
        if len(words) == 2 and words[0] == "sprite" and words[1] != "2":
            pictures.append(int(words[1]))
        elif len(words) == 2 and words[0] == "play":
            sounds.append(int(words[1]))
    USES[ani] = (pictures, sounds)


def preload_lists(bank):
    """A preload list for each sequence of the clip bank: what its scripts
    show and play, and for a scene's opening the characters it brings on."""
    openings = {467: 0, 481: 1, 489: 2, 506: 3, 516: 4, 534: 5, 544: 6}
    lines = []
    for sequence, count in bank:
        pictures, sounds = [], []
        if sequence in openings:
            first, second = SCENES[openings[sequence]]
            pictures += [first[0], second[0]]
        for ani in range(sequence, sequence + count):
            pictures += USES[ani][0]
            sounds += USES[ani][1]
        pairs = ["%d 0" % p for p in dict.fromkeys(pictures)]
        pairs += ["0 %d" % n for n in dict.fromkeys(sounds)]
        lines.append("AN_ %d = %s" % (4000 + sequence, "  ".join(pairs)))
    return lines


_next_sound = [4700]


def voice(name, text):
    """A say line of the hosts' shows; its module id."""
    sid = _next_sound[0]
    _next_sound[0] += 1
    write(os.path.join(BLOCK4, "sounds", "gags", name + ".snd"),
          "# %s\nsay %s\nrest 120\n" % (name.replace("_", " "), text))
    SOUNDS.append("SND %d sounds/gags/%s.snd" % (sid, name))
    return sid


def effect(name, recipe):
    sid = _next_sound[0]
    _next_sound[0] += 1
    write(os.path.join(BLOCK4, "sounds", "gags", name + ".snd"), recipe)
    SOUNDS.append("SND %d sounds/gags/%s.snd" % (sid, name))
    return sid


def host_talks(sound, exit_signal=301):
    """Host A tells something from the hosts' corner, while the hosts'
    own figures step aside."""
    return ["signal 300", "moveto 518 356", "play %d" % sound, "talk: sprite 4488", "wait 10",
            "sprite 300", "wait 8", "ifsound talk", "sprite 2", "signal %d" % exit_signal]


def prop_glides(prop, start, step, steps, sound=None, ticks=2):
    s = ["moveto %d %d" % start, "sprite %d" % prop]
    if sound:
        s.append("play %d" % sound)
    s += ["go: move %d %d" % step, "wait %d" % ticks, "loop %d go" % steps, "wait 20",
          "sprite 2"]
    return s


def prop_pops(prop, at, sound=None, blinks=3):
    s = ["moveto %d %d" % at]
    if sound:
        s.append("play %d" % sound)
    s += ["pop: sprite %d" % prop, "wait 12", "sprite 2", "wait 6", "loop %d pop" % blinks]
    return s


def remarks(lines4, bank):
    rows = [
        (441, "light_fast", "Did you know? Light is the fastest thing there is.",
         prop_glides(628, (220, 60), (12, 4), 30)),
        (443, "light_straight", "Light goes in straight lines, until something gets in its way.",
         prop_glides(623, (230, 200), (6, 0), 40)),
        (451, "rainbow", "A rainbow is white sunlight, split into all its colours.",
         prop_pops(620, (340, 120))),
        (455, "moon", "The moon has no light of its own. It shines with light from the sun.",
         prop_glides(622, (260, 340), (2, -6), 40)),
        (457, "mirror", "A mirror bounces light back. That is how you see yourself in it.",
         prop_pops(625, (380, 180))),
        (459, "glasses", "Glasses have lenses. A lens bends light, so people can see clearly.",
         prop_pops(626, (370, 200))),
        (461, "white", "Red, green and blue light, all together, make white light!",
         prop_pops(629, (390, 190))),
        (463, "firefly", "Some animals make their own light. Fireflies glow in the dark!",
         prop_glides(627, (240, 300), (8, -3), 40, ticks=3)),
        # The last remark has room for one script only: the host alone.
        (466, "shadow", "A shadow is where light cannot get through.", None),
    ]
    for ani, name, text, prop in rows:
        sid = voice("remark_" + name, text)
        script(lines4, ani, "remark_%s_host" % name, host_talks(sid))
        if prop:
            script(lines4, ani + 1, "remark_%s_prop" % name, prop)
        bank.append((ani, 2 if prop else 1))


EXCHANGES = [
    ("Why did the light bulb go to school?", "To get a little brighter!"),
    ("Which colour is the loudest?", "Yell-oh!"),
    ("What did the lens say to the light?", "Come here, I'll bend over backwards for you!"),
    ("Why is a rainbow never grumpy?", "It always looks on the bright side."),
    ("What is a mirror's favourite game?", "Copy me! Copy me!"),
    ("Why did the beam go to the party?", "Someone said it was a light show!"),
    ("How does the sun go to bed?", "It just sets!"),
]


def exchanges(lines4, bank):
    for n, (first, second) in enumerate(EXCHANGES):
        a = voice("joke%d_question" % (n + 1), first)
        b = voice("joke%d_answer" % (n + 1), second)
        # The exchange lines keep the ids the gag player speaks.
        SOUNDS[-2] = SOUNDS[-2].replace("SND %d " % a, "SND %d " % (4400 + 2 * n))
        SOUNDS[-1] = SOUNDS[-1].replace("SND %d " % b, "SND %d " % (4401 + 2 * n))
    endings = [
        (607, "giggle", "tone 520 70 to=700 wave=triangle vol=0.4 release=30\n"
                        "tone 600 70 to=800 wave=triangle vol=0.4 release=30\n"
                        "tone 680 120 to=900 wave=triangle vol=0.4 release=80\n", 631),
        (608, "drum", "noise 60 vol=0.5 smooth=0.8 release=40\nrest 40\n"
                      "noise 60 vol=0.5 smooth=0.8 release=40\nrest 40\n"
                      "noise 300 vol=0.4 smooth=0.1 release=260\n", 628),
        (609, "boing", "tone 180 260 to=520 wave=sine vol=0.5 release=120\n"
                       "tone 520 200 to=260 wave=sine vol=0.4 release=150\n", 628),
        (610, "cheer", "noise 600 vol=0.4 smooth=0.3 attack=60 release=400\n", 631),
        (611, "whistle", "tone 400 400 to=1600 wave=sine vol=0.35 attack=20 release=80\n", 628),
    ]
    for ani, name, recipe, prop in endings:
        sid = effect("ending_" + name, "# A joke's ending: %s.\n%s" % (name, recipe))
        script(lines4, ani, "ending_" + name,
               ["signal 300", "moveto 380 190", "play %d" % sid] + prop_pops(prop, (380, 190))[1:] +
               ["waitsound 0", "signal 301"])
        bank.append((ani, 1))


def picture_gags(lines4, bank):
    drum = effect("curtain_up", "# The picture show begins: a drum roll.\n"
                  "noise 700 vol=0.35 smooth=0.7 attack=30 release=80\n")
    tada = effect("curtain_down", "# The picture show ends: ta-da!\n"
                  "tone 523 100 wave=triangle vol=0.4 release=40\n"
                  "chord 659+784+1047 300 wave=triangle vol=0.4 release=200\n")
    script(lines4, 622, "show_begins", ["moveto 308 130", "play %d" % drum, "sprite 630",
                                        "wait 50"])
    bank.append((622, 1))
    script(lines4, 628, "show_ends", ["moveto 308 130", "sprite 630", "play %d" % tada,
                                      "wait 40", "sprite 2"])
    bank.append((628, 1))
    buzz = effect("buzz", "# A firefly's buzz.\nnoise 900 vol=0.15 smooth=0.5 attack=100 "
                  "release=200\n")
    chime = effect("chime", "# A soft chime.\nchord 1047+1319+1568 600 wave=sine vol=0.3 "
                   "attack=5 release=500\n")
    whoosh = effect("whoosh", "# A whoosh.\nnoise 400 vol=0.35 smooth=0.2 attack=150 "
                    "release=200\n")
    boing = effect("bounce", "# A bounce.\ntone 200 160 to=600 wave=sine vol=0.4 release=80\n")
    rows = [
        (557, "fireflies", [prop_glides(627, (330, 200), (5, -2), 40, buzz, 3),
                            prop_glides(627, (420, 240), (-4, -3), 40, None, 3)]),
        (565, "sun_and_moon", [prop_glides(621, (330, 150), (0, 4), 30, whoosh, 3),
                               ["wait 60"] + prop_glides(622, (430, 270), (0, -4), 30, None, 3)]),
        (573, "rainbow", [prop_pops(620, (348, 170), chime, 4)]),
        (581, "torch", [prop_glides(623, (230, 380), (8, -6), 40, whoosh, 2)]),
        (588, "bouncing_star", [["moveto 240 300", "sprite 628", "play %d" % boing,
                                 "hop: move 8 -30", "wait 4", "move 8 30", "wait 4",
                                 "loop 12 hop", "sprite 2"]]),
        (612, "prism", [prop_pops(624, (380, 200), chime, 2),
                        ["wait 40"] + prop_pops(620, (420, 150), None, 3)]),
    ]
    for ani, name, scripts in rows:
        for k, s in enumerate(scripts):
            script(lines4, ani + k, "picture_%s%d" % (name, k + 1), s)
        bank.append((ani, len(scripts)))


# Scene stories: what opens, fills the pause and closes each scene type.
SCENE_PROPS = [
    (629, "bulb"), (624, "prism"), (625, "mirror"), (621, "sun"), (623, "torch"),
    (629, "lamp"), (620, "rainbow")]

# Ten scenes: (type, [(speaker, line), ...]).
SCENE_LINES = [
    (1, [(1, "Look, I found a light bulb!"), (2, "Let's see if it still works."),
         (1, "It glows! Electricity makes it shine.")]),
    (2, [(1, "What is this glass thing?"), (2, "It is a prism. It splits light into colours."),
         (1, "Wow, a little rainbow!")]),
    (3, [(1, "Who is that in the mirror?"), (2, "That is you, silly!"),
         (1, "Oh! The mirror bounces my light back.")]),
    (4, [(1, "Good morning, sun!"), (2, "Good morning! I brought you lots of light."),
         (1, "Thank you! Now I can see everything.")]),
    (5, [(1, "My torch makes a long straight beam."), (2, "Point it at the wall!"),
         (1, "Look, a bright spot.")]),
    (6, [(1, "The lamp is talking to us!"), (2, "Hello! I turn electricity into light."),
         (1, "And a little bit of heat, too.")]),
    (7, [(1, "It stopped raining."), (2, "And the sun is out."),
         (1, "Then look the other way. A rainbow!")]),
    (1, [(2, "Can a bulb be too bright?"), (1, "Yes! Never look straight into a bright light."),
         (2, "I will remember that.")]),
    (2, [(2, "Where do the colours come from?"), (1, "They were hiding in the white light!")]),
    (3, [(1, "Mirror, mirror, on the table."), (2, "Turn it a bit, and the beam turns too!")]),
]


def scenes(lines4, bank, table):
    tada = effect("scene_tada", "# A scene ends.\ntone 784 90 wave=triangle vol=0.4 "
                  "release=40\ntone 1047 220 wave=triangle vol=0.4 release=160\n")
    pop = effect("scene_pop", "# Something pops up.\ntone 400 80 to=900 wave=sine vol=0.4 "
                 "release=40\n")
    types = [(467, 479, 471), (481, 485, 487), (489, 494, 496), (506, 511, 513),
             (516, 522, 525), (534, 539, 541), (544, 548, 551)]
    for t, (opening, middle, closing) in enumerate(types):
        prop, name = SCENE_PROPS[t]
        at = (420, 150)
        script(lines4, opening, "scene%d_%s_opens" % (t + 1, name),
               ["moveto %d %d" % at, "play %d" % pop, "sprite %d" % prop, "wait 30",
                "signal 302", "wait 20"])
        script(lines4, middle, "scene%d_%s_pause" % (t + 1, name),
               # The characters may still be on their way to wait for the
               # signal: it comes a moment later.
               ["wait 2", "signal 300", "moveto %d %d" % at, "sprite %d" % prop,
                "wiggle: move 0 -6",
                "wait 6", "move 0 6", "wait 6", "loop 3 wiggle", "signal 301"])
        script(lines4, closing, "scene%d_%s_closes" % (t + 1, name),
               ["wait 30", "signal 300", "moveto %d %d" % at, "play %d" % tada,
                "sprite 628", "wait 40", "sprite 2"])
        bank += [(opening, 1), (middle, 1), (closing, 1)]
    for n, (t, lines) in enumerate(SCENE_LINES):
        words = [t]
        for k in range(5):
            if k < len(lines):
                speaker, text = lines[k]
                words += [speaker, voice("scene%d_line%d" % (n + 1, k + 1), text)]
            else:
                words += [-1, 0]
        words.append(0)
        table.append(words)


def main():
    lines4 = []
    bank = []
    table = []
    bin_items(lines4)
    gestures = [
        (636, "host_points", ["point: move -4 0", "wait 6", "move 4 0", "wait 6",
                              "loop 4 point"]),
        (637, "host_nods", ["nod: move 0 3", "wait 8", "move 0 -3", "wait 8", "loop 3 nod"]),
        (638, "host_hops", ["hop: move 0 -6", "wait 5", "move 0 6", "wait 5", "loop 2 hop"]),
    ]
    lines4.append("# The hosts' gestures while they speak.")
    for ani, name, s in gestures:
        script(lines4, ani, name, s)

    lines4.append("# The hosts' little shows: remarks, joke endings, picture gags and")
    lines4.append("# scenes, each a run of scripts played together.")
    remarks(lines4, bank)
    exchanges(lines4, bank)
    picture_gags(lines4, bank)
    scenes(lines4, bank, table)

    pictures = {}
    character_pictures(pictures)
    lines8 = []
    lines4.append("# The shows' props.")
    for pid, (name, w, h, body) in sorted(PROPS.items()):
        write(os.path.join(HERE, name + ".svg"), svg(w, h, body))
        lines4.append("SPR %d art/gags/%s.svg size=%dx%d colors=10-25;68-245" %
                      (4000 + pid, name, w, h))
    lines4.append("# The scenes' characters: at rest, speaking, and their speaking heads.")
    for pid, (w, h, body) in sorted(pictures.items()):
        name = "figure%d.svg" % pid
        if pid >= 8000:
            write(os.path.join(BLOCK8, "art", "gags", name), svg(w, h, body))
            lines8.append("SPR %d art/gags/%s size=%dx%d colors=10-25;68-245" %
                          (pid, name, w, h))
        else:
            write(os.path.join(HERE, name), svg(w, h, body))
            lines4.append("SPR %d art/gags/%s size=%dx%d colors=10-25;68-245" %
                          (pid, name, w, h))
    # What a scene loads before its characters speak: per speaking head
    # (120-122 for the first characters, 123-126 for the second), the head
    # and the speaking bodies that go with it.
    lists = {}
    for first, second in SCENES:
        for k, (rest, rp, speak, sp, head_id, hp) in enumerate((first, second)):
            group = PRELOADS[k][head_id]
            lists.setdefault(group, [head_id])
            if speak != 2 and speak not in lists[group]:
                lists[group].append(speak)
    lines4.append("# What a scene loads before its characters speak: each speaking head")
    lines4.append("# and the speaking bodies that go with it.")
    for group, pictures_of in sorted(lists.items()):
        lines4.append("AN_ %d = %s" % (4000 + group, "  ".join("%d 0" % p for p in pictures_of)))
    lines4.append("# Their voices and sounds.")
    lines4 += SOUNDS
    lines4.append("# What each sequence of the clip bank loads before it plays.")
    lines4 += preload_lists(bank)
    lines4.append("# The clip bank: (sequence, scripts in it) pairs after their count.")
    lines4.append("IN# 4453 = %d  %s" % (len(bank), "  ".join("%d %d" % p for p in bank)))
    lines4.append("# The scenes: their count, then per scene its type, five (speaker,")
    lines4.append("# line) pairs - speaker 1 or 2, -1 for none - and a spare word.")
    lines4.append("IN# 4454 = %d  %s" % (len(table), "  ".join(
        " ".join(str(w) for w in row) for row in table)))

    header = ("# Written by art/gags/make_gag_art.py: the drawer hints and slides, the\n"
              "# hosts' gestures and their little shows.\n")
    write(os.path.join(BLOCK4, "gags.txt"), header + "\n".join(lines4) + "\n")
    write(os.path.join(BLOCK8, "gags.txt"),
          "# Written by content/block4/art/gags/make_gag_art.py: the scenes'\n"
          "# characters kept in block 8.\n" + "\n".join(lines8) + "\n")


if __name__ == "__main__":
    main()
