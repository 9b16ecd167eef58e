#!/usr/bin/env python3
"""Writes the button sprites in every colour and state.

    python3 assets/src/make_buttons.py [out_dir]     (default: assets/sprites/ui)

A button is a face over a darker lip over a soft shadow. Pressed: the face sinks onto the lip (the
label moves down by PRESS px). Disabled: the same shape in greys. Run again after changing anything here
and commit the SVGs it writes.
"""
import os
import sys

INK = "#3B2D5C"
PRESS = 6

# colour name -> face, lip
COLOURS = {
    "": ("#4FD1A5", "#2BA57E"),          # mint, the default call to action
    "_pink": ("#FF6FA8", "#E0468A"),
    "_grape": ("#8E6CF0", "#6A4BCB"),
    "_yellow": ("#FFD23F", "#F5A524"),
}
DISABLED = ("#CFCADB", "#A9A2BC")


def pill(w, h, r, face, lip, pressed):
    """Pill button: face w x h, lip 8 px below, shadow 8 px below that."""
    dy = PRESS if pressed else 0
    hl = "" if pressed else (f'  <rect x="{r * 0.6:g}" y="9" width="{w - r * 1.2:g}" height="14" rx="7" '
                             'fill="#FFFFFF" opacity="0.35"/>\n')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h + 16}" '
            f'viewBox="0 0 {w} {h + 16}">\n'
            f'  <rect x="0" y="16" width="{w}" height="{h}" rx="{r}" fill="{INK}" opacity="0.18"/>\n'
            f'  <rect x="0" y="8" width="{w}" height="{h}" rx="{r}" fill="{lip}"/>\n'
            f'  <rect x="0" y="{dy}" width="{w}" height="{h}" rx="{r}" fill="{face}"/>\n'
            f'{hl}</svg>\n')


def round_button(d, face, lip, pressed):
    r = d / 2
    dy = PRESS if pressed else 0
    hl = "" if pressed else (f'  <path d="M{r * 0.45:g} {r * 0.8:g} Q{r * 0.55:g} {r * 0.35:g} {r:g} {r * 0.25:g}" '
                             'stroke="#FFFFFF" stroke-width="8" stroke-linecap="round" fill="none" '
                             'opacity="0.4"/>\n')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{d}" height="{d + 16}" '
            f'viewBox="0 0 {d} {d + 16}">\n'
            f'  <circle cx="{r:g}" cy="{r + 16:g}" r="{r:g}" fill="{INK}" opacity="0.18"/>\n'
            f'  <circle cx="{r:g}" cy="{r + 8:g}" r="{r:g}" fill="{lip}"/>\n'
            f'  <circle cx="{r:g}" cy="{r + dy:g}" r="{r:g}" fill="{face}"/>\n'
            f'{hl}</svg>\n')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "sprites", "ui")
    os.makedirs(out, exist_ok=True)
    files = {}
    for name, (face, lip) in COLOURS.items():
        files[f"button_primary{name}"] = pill(300, 92, 46, face, lip, False)
        files[f"button_primary{name}_pressed"] = pill(300, 92, 46, face, lip, True)
        files[f"button_round{name}"] = round_button(104, face, lip, False)
        files[f"button_round{name}_pressed"] = round_button(104, face, lip, True)
    files["button_primary_disabled"] = pill(300, 92, 46, *DISABLED, False)
    files["button_round_disabled"] = round_button(104, *DISABLED, False)
    for name, text in files.items():
        with open(os.path.join(out, name + ".svg"), "w") as f:
            f.write(text)
    print(f"wrote {len(files)} buttons to {out}")


if __name__ == "__main__":
    main()
