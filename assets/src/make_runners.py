#!/usr/bin/env python3
"""Writes the runner sprites: ten marshmallow characters, seven frames each.

    python3 assets/src/make_runners.py [out_dir]     (default: assets/sprites/run)

Every frame is a 120x136 SVG whose pivot is the feet at bottom-centre (60, 136 in pixels). The body is one shared
shape; the characters differ by colour and by what they wear, so all ten stay in one family. Run again
after changing anything here and commit the SVGs it writes.
"""
import os
import sys

INK = "#3B2D5C"
WHITE = "#FFFFFF"
BLUSH = "#FF6FA8"

# Body rectangle (the marshmallow) and the point its squash and tilt turn about.
BX, BY, BW, BH, BR = 15, 30, 70, 80, 30
BASE = (50, 110)


def mix(a, b, t):
    """Colour a moved towards colour b by t (0..1)."""
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02X}" for x, y in zip(ca, cb))


# name, body colour, leg colour (None: body shade), what it wears
RUNNERS = [
    ("puff", "#FFFFFF", None, None),
    ("rosy", "#FFC2DA", None, "bow"),
    ("minty", "#B5F2DB", None, "sprout"),
    ("sunny", "#FFE98F", None, "cap"),
    ("lilac", "#DCCEFF", None, "ears"),
    ("toasty", "#FFF4E0", None, "toast"),
    ("cocoa", "#FFFFFF", "#8A5A44", "dip"),
    ("sky", "#B8E4FF", None, "propeller"),
    ("lime", "#DDF58C", None, "shades"),
    ("coral", "#FFB19E", None, "crown"),
]

# Frame poses: body bob (px, negative is up), squash (sx, sy), tilt (deg), leg (dx, lift) left/right,
# arm swing (deg) left/right, propeller phase.
POSES = {
    "idle_0": dict(bob=0, sx=1.0, sy=1.0, tilt=0, legs=((0, 0), (0, 0)), arms=(6, -6), prop=0),
    "idle_1": dict(bob=2, sx=1.03, sy=0.96, tilt=0, legs=((0, 0), (0, 0)), arms=(10, -10), prop=1),
    "walk_0": dict(bob=-3, sx=0.98, sy=1.02, tilt=4, legs=((3, 9), (0, 0)), arms=(-24, 24), prop=0),
    "walk_1": dict(bob=1, sx=1.02, sy=0.97, tilt=4, legs=((0, 0), (0, 0)), arms=(0, 0), prop=1),
    "walk_2": dict(bob=-3, sx=0.98, sy=1.02, tilt=4, legs=((0, 0), (3, 9)), arms=(24, -24), prop=0),
    "walk_3": dict(bob=1, sx=1.02, sy=0.97, tilt=4, legs=((0, 0), (0, 0)), arms=(0, 0), prop=1),
    "dead": dict(bob=4, sx=1.08, sy=0.86, tilt=-12, legs=((-6, 2), (6, 2)), arms=(150, -150), prop=0,
                 dead=True),
}


def body_rect(extra):
    return f'<rect x="{BX}" y="{BY}" width="{BW}" height="{BH}" rx="{BR}" {extra}/>'


def legs(pose, colour):
    out = []
    for (dx, lift), cx, spread in zip(pose["legs"], (39, 61), (1, -1)):
        x = cx + dx - 8
        y = 104 - lift
        rot = ""
        if pose.get("dead"):
            rot = f' transform="rotate({-28 * spread} {cx + dx} {y})"'
        out.append(f'<rect x="{x}" y="{y}" width="16" height="22" rx="8" fill="{colour}" '
                   f'stroke="{INK}" stroke-width="4"{rot}/>')
    return out


def arms(pose, colour):
    out = []
    for swing, cx in zip(pose["arms"], (14, 86)):
        out.append(f'<ellipse cx="{cx}" cy="84" rx="6.5" ry="10" fill="{colour}" stroke="{INK}" '
                   f'stroke-width="4" transform="rotate({swing} {cx} 76)"/>')
    return out


def face(dead, hide_eyes):
    fx = 3  # the face looks a little ahead, the way it runs
    out = []
    if dead:
        for ex in (40 + fx, 60 + fx):
            out.append(f'<path d="M{ex - 5} 61 L{ex + 5} 71 M{ex + 5} 61 L{ex - 5} 71" stroke="{INK}" '
                       f'stroke-width="3.5" stroke-linecap="round" fill="none"/>')
        out.append(f'<ellipse cx="{50 + fx}" cy="81" rx="4.5" ry="3.5" fill="{INK}"/>')
    else:
        if not hide_eyes:
            for ex in (40 + fx, 60 + fx):
                out.append(f'<ellipse cx="{ex}" cy="66" rx="4.5" ry="6.5" fill="{INK}"/>')
                out.append(f'<circle cx="{ex - 1.3}" cy="63.6" r="1.8" fill="{WHITE}"/>')
        out.append(f'<path d="M{45 + fx} 76 Q{50 + fx} 82 {55 + fx} 76" stroke="{INK}" stroke-width="3" '
                   f'stroke-linecap="round" fill="none"/>')
    for bx in (30 + fx, 70 + fx):
        out.append(f'<ellipse cx="{bx}" cy="77" rx="6" ry="3.5" fill="{BLUSH}" opacity="0.45"/>')
    return out


def behind(kind, body):
    """What sits behind the body (drawn first)."""
    if kind == "ears":
        inner = "#FFB3CF"
        out = []
        for cx, cy, rot in ((38, 22, -12), (63, 20, 14)):
            out.append(f'<g transform="rotate({rot} {cx} {cy + 14})">'
                       f'<ellipse cx="{cx}" cy="{cy}" rx="8.5" ry="19" fill="{body}" stroke="{INK}" '
                       f'stroke-width="4"/>'
                       f'<ellipse cx="{cx}" cy="{cy + 2}" rx="4" ry="12" fill="{inner}"/></g>')
        return out
    return []


def surface(kind):
    """What is painted on the body (drawn before the outline)."""
    if kind == "toast":
        return [
            '<path d="M15.6 54 A30 30 0 0 1 45 30 L55 30 A30 30 0 0 1 84.4 54 Q74 59 65 53 '
            'Q55 60 45 54 Q32 59 15.6 54 Z" fill="url(#toast)"/>',
            '<path d="M30 44 Q34 40 38 43 M58 40 Q62 37 66 40" stroke="#A8642E" stroke-width="2.5" '
            'stroke-linecap="round" fill="none" opacity="0.6"/>',
        ]
    if kind == "dip":
        out = ['<path d="M15 82 Q22 87 29 83 Q34 95 40 85 Q49 89 57 84 Q63 96 69 85 Q77 88 85 82 '
               'L85 80 A30 30 0 0 1 55 110 L45 110 A30 30 0 0 1 15 80 Z" fill="#8A5A44"/>']
        for x1, y1, x2, y2, c in ((24, 96, 29, 94, "#FF6FA8"), (46, 100, 50, 96, "#FFD23F"),
                                  (62, 101, 67, 102, "#4FD1A5"), (74, 92, 77, 96, "#FFFFFF"),
                                  (36, 104, 40, 106, "#8E6CF0")):
            out.append(f'<path d="M{x1} {y1} L{x2} {y2}" stroke="{c}" stroke-width="3" '
                       f'stroke-linecap="round"/>')
        return out
    return []


def on_top(kind, pose):
    """What sits on top of the body and face (drawn last)."""
    s = f'stroke="{INK}" stroke-width="3" stroke-linejoin="round"'
    if kind == "bow":
        return [f'<path d="M62 31 L48 22 Q43 31 48 40 Z" fill="#FF6FA8" {s}/>',
                f'<path d="M62 31 L76 22 Q81 31 76 40 Z" fill="#FF6FA8" {s}/>',
                f'<circle cx="62" cy="31" r="5" fill="#E0468A" {s}/>']
    if kind == "sprout":
        return ['<path d="M50 31 Q49 22 52 15" stroke="#2BA57E" stroke-width="4" stroke-linecap="round" '
                'fill="none"/>',
                f'<ellipse cx="43" cy="17" rx="9" ry="5" fill="#4FD1A5" {s} transform="rotate(-28 43 17)"/>',
                f'<ellipse cx="60" cy="12" rx="10" ry="5.5" fill="#4FD1A5" {s} '
                'transform="rotate(24 60 12)"/>']
    if kind == "cap":
        return [f'<path d="M22 44 Q22 18 50 18 Q78 18 78 44 Z" fill="#8E6CF0" {s}/>',
                f'<path d="M62 42 Q82 36 95 43 Q83 50 62 48 Z" fill="#6A4BCB" {s}/>',
                '<path d="M34 30 Q40 23 48 22" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round" '
                'fill="none" opacity="0.6"/>',
                f'<circle cx="50" cy="18" r="3.5" fill="#FFD23F" {s}/>']
    if kind == "propeller":
        rx = 13 if pose["prop"] == 0 else 5
        return [f'<path d="M26 44 Q26 20 50 20 Q74 20 74 44 Z" fill="#FF6FA8" {s}/>',
                '<path d="M38 24 Q37 34 38 43 M62 24 Q63 34 62 43" stroke="#FFD23F" stroke-width="5" '
                'fill="none"/>',
                f'<path d="M26 44 Q26 20 50 20 Q74 20 74 44 Z" fill="none" {s}/>',
                f'<path d="M50 20 L50 11" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>',
                f'<ellipse cx="{50 - rx / 2 - 1:g}" cy="10" rx="{rx / 2 + 1:g}" ry="3.5" fill="#4FD1A5" {s}/>',
                f'<ellipse cx="{50 + rx / 2 + 1:g}" cy="10" rx="{rx / 2 + 1:g}" ry="3.5" fill="#8E6CF0" {s}/>',
                f'<circle cx="50" cy="10" r="3" fill="#FFD23F" {s}/>']
    if kind == "shades":
        # Knocked up onto the forehead when it dies, so the crossed eyes show.
        t = ' transform="translate(0 -22) rotate(-10 52 65)"' if pose.get("dead") else ""
        return [f'<g{t}>'
                f'<rect x="31" y="59" width="18" height="13" rx="5" fill="{INK}"/>'
                f'<rect x="55" y="59" width="18" height="13" rx="5" fill="{INK}"/>'
                f'<path d="M49 63 L55 63 M31 62 L20 60 M73 62 L84 60" stroke="{INK}" stroke-width="3" '
                'stroke-linecap="round"/>'
                '<path d="M35 63 L40 63 M59 63 L64 63" stroke="#FFFFFF" stroke-width="2.5" '
                'stroke-linecap="round" opacity="0.8"/></g>']
    if kind == "crown":
        return [f'<path d="M30 36 L31 15 L41 25 L50 8 L59 25 L69 15 L70 36 Z" fill="#FFD23F" {s}/>',
                f'<path d="M31 31 L69 31" stroke="#F5A524" stroke-width="3"/>',
                f'<circle cx="50" cy="8" r="3.5" fill="#FF5A5F" {s}/>',
                f'<circle cx="31" cy="15" r="3" fill="#4FD1A5" {s}/>',
                f'<circle cx="69" cy="15" r="3" fill="#4FD1A5" {s}/>']
    return []


def frame(runner, pose):
    name, body, leg, kind = runner
    shade = mix(body, INK, 0.14)
    leg = leg or mix(body, INK, 0.08)
    top = mix(body, WHITE, 0.45)
    dead = pose.get("dead", False)
    bx, by = BASE
    body_tf = (f'translate(0 {pose["bob"]}) rotate({pose["tilt"]} {bx} {by}) '
               f'translate({bx} {by}) scale({pose["sx"]} {pose["sy"]}) translate({-bx} {-by})')
    defs = (f'<linearGradient id="body" x1="0%" y1="0%" x2="0%" y2="100%">'
            f'<stop offset="0%" stop-color="{top}"/><stop offset="55%" stop-color="{body}"/>'
            f'<stop offset="100%" stop-color="{shade}"/></linearGradient>')
    if kind == "toast":
        defs += ('<linearGradient id="toast" x1="0%" y1="0%" x2="0%" y2="100%">'
                 '<stop offset="0%" stop-color="#C97B3A"/><stop offset="100%" stop-color="#EBAA66"/>'
                 '</linearGradient>')
    parts = legs(pose, leg)
    parts.append(f'<g transform="{body_tf}">')
    parts += arms(pose, leg if kind == "dip" else body)
    parts += behind(kind, body)
    parts.append(body_rect('fill="url(#body)"'))
    parts += surface(kind)
    parts.append('<path d="M27 56 Q28 42 40 37" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" '
                 'fill="none" opacity="0.75"/>')
    parts.append(body_rect(f'fill="none" stroke="{INK}" stroke-width="4"'))
    parts += face(dead, hide_eyes=(kind == "shades" and not dead))
    parts += on_top(kind, pose)
    parts.append('</g>')
    body_svg = "\n  ".join(parts)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="120" height="136" viewBox="-10 -8 120 136">\n'
            f'  <defs>{defs}</defs>\n  {body_svg}\n</svg>\n')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "sprites", "run")
    os.makedirs(out, exist_ok=True)
    for i, runner in enumerate(RUNNERS):
        for fname, pose in POSES.items():
            with open(os.path.join(out, f"runner_{i}_{fname}.svg"), "w") as f:
                f.write(frame(runner, pose))
    print(f"wrote {len(RUNNERS) * len(POSES)} runner frames to {out}")


if __name__ == "__main__":
    main()
