#!/usr/bin/env python3
"""Writes the icon sprites: white 64x64 glyphs with a soft drop shadow, made to sit on buttons.

    python3 assets/src/make_icons.py [out_dir]     (default: assets/sprites/ui)

Each glyph is written once below with {c} for its colour; it is emitted twice, as the shadow (ink, 25 %,
3 px down) and as the white glyph. To use an icon on a light background, colour-modulate it to ink.
Run again after changing anything here and commit the SVGs it writes.
"""
import math
import os
import sys

INK = "#3B2D5C"


def gear():
    pts = []
    teeth, r_out, r_in = 8, 25, 19
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        for da, r in ((-0.22, r_in), (-0.15, r_out), (0.15, r_out), (0.22, r_in)):
            pts.append((32 + r * math.cos(a + da), 32 + r * math.sin(a + da)))
    poly = " L".join(f"{x:.1f} {y:.1f}" for x, y in pts)
    return (f'<path d="M{poly} Z M32 23 A9 9 0 1 0 32 41 A9 9 0 1 0 32 23 Z" fill-rule="evenodd" '
            'fill="{c}" stroke="{c}" stroke-width="4" stroke-linejoin="round"/>')


def star(cx, cy, r_out, r_in):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + math.pi * i / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append(f"{cx + r * math.cos(a):.1f} {cy + r * math.sin(a):.1f}")
    return "M" + " L".join(pts) + " Z"


ROUND = 'stroke-linecap="round" stroke-linejoin="round"'

GLYPHS = {
    "play": '<path d="M23 14 L49 32 L23 50 Z" fill="{c}" stroke="{c}" stroke-width="9" ' + ROUND + '/>',
    "home": ('<path d="M9 31 L32 11 L55 31" fill="none" stroke="{c}" stroke-width="8" ' + ROUND + '/>'
             '<path d="M17 31 L32 18 L47 31 L47 50 Q47 55 42 55 L37 55 L37 43 Q37 38 32 38 Q27 38 27 43 '
             'L27 55 L22 55 Q17 55 17 50 Z" fill="{c}"/>'),
    "close": '<path d="M19 19 L45 45 M45 19 L19 45" stroke="{c}" stroke-width="11" stroke-linecap="round"/>',
    "settings": gear(),
    "wheel": ('<circle cx="32" cy="33" r="21" fill="none" stroke="{c}" stroke-width="6"/>'
              '<path d="M32 16 L32 50 M15 33 L49 33 M20 21 L44 45 M44 21 L20 45" stroke="{c}" '
              'stroke-width="4" stroke-linecap="round"/>'
              '<circle cx="32" cy="33" r="6" fill="{c}"/>'
              '<path d="M26 4 L38 4 L32 13 Z" fill="{c}" stroke="{c}" stroke-width="3" ' + ROUND + '/>'),
    "character": ('<path d="M26 8 L38 8 Q50 8 50 20 L50 44 Q50 52 42 52 L22 52 Q14 52 14 44 L14 20 Q14 8 26 8 Z '
                  'M25.5 24 A3.5 4.5 0 1 0 25.5 33 A3.5 4.5 0 1 0 25.5 24 Z '
                  'M38.5 24 A3.5 4.5 0 1 0 38.5 33 A3.5 4.5 0 1 0 38.5 24 Z '
                  'M26 38 Q32 45 38 38 Q32 42 26 38 Z" fill-rule="evenodd" fill="{c}"/>'
                  '<path d="M22 52 L22 58 M42 52 L42 58" stroke="{c}" stroke-width="8" stroke-linecap="round"/>'),
    "help": ('<path d="M21 22 Q21 10 32 10 Q43 10 43 20 Q43 27 36 30 Q32 32 32 37" fill="none" stroke="{c}" '
             'stroke-width="9" ' + ROUND + '/><circle cx="32" cy="51" r="6" fill="{c}"/>'),
    "leaderboard": ('<rect x="6" y="30" width="15" height="26" rx="4" fill="{c}"/>'
                    '<rect x="24.5" y="18" width="15" height="38" rx="4" fill="{c}"/>'
                    '<rect x="43" y="36" width="15" height="20" rx="4" fill="{c}"/>'
                    '<path d="' + star(32, 8, 7, 3) + '" fill="{c}" stroke="{c}" stroke-width="2" '
                    'stroke-linejoin="round"/>'),
    "music": ('<path d="M26 46 L26 16 L50 10 L50 40" fill="none" stroke="{c}" stroke-width="6" ' + ROUND + '/>'
              '<path d="M26 16 L50 10 L50 19 L26 25 Z" fill="{c}" stroke="{c}" stroke-width="3" '
              'stroke-linejoin="round"/>'
              '<ellipse cx="20" cy="47" rx="8.5" ry="7" fill="{c}"/><ellipse cx="44" cy="41" rx="8.5" ry="7" '
              'fill="{c}"/>'),
    "sound": ('<path d="M10 25 L20 25 L33 13 L33 51 L20 39 L10 39 Z" fill="{c}" stroke="{c}" stroke-width="5" '
              + ROUND + '/><path d="M42 23 Q47 32 42 41 M49 16 Q58 32 49 48" fill="none" stroke="{c}" '
              'stroke-width="5" stroke-linecap="round"/>'),
    "vibration": ('<path d="M26 10 L38 10 Q43 10 43 15 L43 49 Q43 54 38 54 L26 54 Q21 54 21 49 L21 15 '
                  'Q21 10 26 10 Z M27 17 L27 44 L37 44 L37 17 Z" fill-rule="evenodd" fill="{c}"/>'
                  '<path d="M13 20 L8 26 L13 32 L8 38 L13 44 M51 20 L56 26 L51 32 L56 38 L51 44" fill="none" '
                  'stroke="{c}" stroke-width="4" ' + ROUND + '/>'),
    "facebook": ('<path d="M40 12 Q29 11 29 23 L29 54 M20 31 L40 31" fill="none" stroke="{c}" stroke-width="9" '
                 + ROUND + '/>'),
    "youtube": ('<path d="M18 14 L46 14 Q58 14 58 26 L58 38 Q58 50 46 50 L18 50 Q6 50 6 38 L6 26 Q6 14 18 14 Z '
                'M27 23 L27 41 L42 32 Z" fill-rule="evenodd" fill="{c}"/>'),
    "store": ('<path d="M24 24 L24 19 Q24 11 32 11 Q40 11 40 19 L40 24" fill="none" stroke="{c}" '
              'stroke-width="5" stroke-linecap="round"/>'
              '<path d="M13 22 L51 22 L48 51 Q47.5 56 43 56 L21 56 Q16.5 56 16 51 Z" fill="{c}" stroke="{c}" '
              'stroke-width="3" stroke-linejoin="round"/>'),
    "lock": ('<path d="M21 30 L21 21 Q21 10 32 10 Q43 10 43 21 L43 30" fill="none" stroke="{c}" '
             'stroke-width="7" stroke-linecap="round"/>'
             '<path d="M20 27 L44 27 Q51 27 51 34 L51 49 Q51 56 44 56 L20 56 Q13 56 13 49 L13 34 Q13 27 20 27 Z '
             'M32 34 A5 5 0 0 0 29.5 43.3 L29.5 49 L34.5 49 L34.5 43.3 A5 5 0 0 0 32 34 Z" '
             'fill-rule="evenodd" fill="{c}"/>'),
    "video": ('<path d="M14 18 L36 18 Q42 18 42 24 L42 40 Q42 46 36 46 L14 46 Q8 46 8 40 L8 24 Q8 18 14 18 Z" '
              'fill="{c}"/><path d="M45 29 L56 21 L56 43 L45 35 Z" fill="{c}" stroke="{c}" stroke-width="4" '
              + ROUND + '/>'),
    "star": ('<path d="' + star(32, 33, 25, 11) + '" fill="{c}" stroke="{c}" stroke-width="5" '
             'stroke-linejoin="round"/>'),
    "info": ('<circle cx="32" cy="14" r="6.5" fill="{c}"/>'
             '<path d="M25 28 L33 28 L33 50 M25 51 L41 51" fill="none" stroke="{c}" stroke-width="9" ' + ROUND + '/>'),
    "back": '<path d="M39 13 L20 32 L39 51" fill="none" stroke="{c}" stroke-width="11" ' + ROUND + '/>',
    "next": '<path d="M25 13 L44 32 L25 51" fill="none" stroke="{c}" stroke-width="11" ' + ROUND + '/>',
}


def icon(glyph):
    shadow = glyph.replace("{c}", INK)
    white = glyph.replace("{c}", "#FFFFFF")
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
            f'  <g transform="translate(0 3)" opacity="0.25">{shadow}</g>\n'
            f'  <g>{white}</g>\n</svg>\n')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "sprites", "ui")
    os.makedirs(out, exist_ok=True)
    for name, glyph in GLYPHS.items():
        with open(os.path.join(out, f"icon_{name}.svg"), "w") as f:
            f.write(icon(glyph))
    print(f"wrote {len(GLYPHS)} icons to {out}")


if __name__ == "__main__":
    main()
