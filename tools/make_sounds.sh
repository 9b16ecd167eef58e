#!/usr/bin/env bash
# Synthesises every sound of the game with sox into the folder given as $1:
#   music_loop.ogg  16 s loop at 120 bpm (melody, bass, soft chords, light drums); it starts and ends on
#                   silence between notes, so it loops without a seam
#   click.wav coin.wav death.wav flip.wav spin_tick.wav win.wav big_win.wav
#   spin_loop.wav   0.5 s whirr of the turning wheel; starts and ends at the same phase, so it loops
# Nothing is sampled: every sound is made from sox's oscillators here.
#
#   tools/make_sounds.sh build/assets/sounds
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 OUTPUT_DIR" >&2
  exit 2
fi
if ! command -v sox >/dev/null 2>&1; then
  echo "make_sounds.sh: sox is not installed (Debian: apt-get install sox); no sounds made" >&2
  exit 1
fi
if ! sox -h 2>/dev/null | grep -q 'vorbis'; then
  echo "make_sounds.sh: this sox cannot write Ogg Vorbis (Debian: apt-get install libsox-fmt-base)" >&2
  exit 1
fi

out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

RATE=44100
S=(sox -q -n -r "$RATE" -c 1 -b 16)   # sox with no input, mono 16-bit

# ---------------------------------------------------------------- effects
# click: a soft, quick blip for buttons.
"${S[@]}" "$work/click.wav" synth 0.06 sine 1500-900 fade q 0.002 0.06 0.05 gain -n -4
# coin: two bright notes, B5 then E6.
"${S[@]}" "$work/c1.wav" synth 0.07 square 987.77 gain -6 lowpass 4000 fade q 0.002 0.07 0.01
"${S[@]}" "$work/c2.wav" synth 0.28 square 1318.51 gain -6 lowpass 4000 fade q 0.002 0.28 0.25
sox -q "$work/c1.wav" "$work/c2.wav" "$work/coin.wav" gain -n -4
# death: a falling wobble and a soft thump.
"${S[@]}" "$work/d1.wav" synth 0.7 triangle 620-140 tremolo 9 60 fade q 0.005 0.7 0.35
"${S[@]}" "$work/d2.wav" synth 0.7 sine 110-40 fade q 0.002 0.7 0.6 gain -6
sox -q -m "$work/d1.wav" "$work/d2.wav" "$work/death.wav" gain -n -3
# flip: a soft, quick upward whoosh for the runner's flip, under the coin in loudness.
"${S[@]}" "$work/flip.wav" synth 0.09 sine 420-980 fade q 0.004 0.09 0.06 lowpass 3000 gain -n -9
# spin_tick: a short wooden tick for each sector passing the pointer.
"${S[@]}" "$work/spin_tick.wav" synth 0.025 square 1800 gain -6 lowpass 3500 fade q 0 0.025 0.022 gain -n -6
# win: a rising C-major arpeggio that lands on a ringing chord.
n=0
for f in 1046.50 1318.51 1567.98; do
  "${S[@]}" "$work/w$n.wav" synth 0.09 square "$f" gain -6 lowpass 5000 fade q 0.002 0.09 0.02
  n=$((n + 1))
done
"${S[@]}" "$work/w3.wav" synth 0.7 triangle 2093.00 synth 0.7 triangle mix 1567.98 \
  synth 0.7 triangle mix 1318.51 gain -10 fade q 0.002 0.7 0.6
sox -q "$work/w0.wav" "$work/w1.wav" "$work/w2.wav" "$work/w3.wav" "$work/win.wav" gain -n -3

# big_win: the win arpeggio an octave up over a sparkling trill, for the wheel's big prizes.
n=0
for f in 1046.50 1318.51 1567.98 2093.00; do
  "${S[@]}" "$work/b$n.wav" synth 0.08 square "$f" gain -6 lowpass 6000 fade q 0.002 0.08 0.02
  n=$((n + 1))
done
"${S[@]}" "$work/b4.wav" synth 1.1 triangle 2093.00 synth 1.1 triangle mix 2637.02 \
  synth 1.1 triangle mix 3135.96 tremolo 14 40 gain -10 fade q 0.002 1.1 0.9
sox -q "$work/b0.wav" "$work/b1.wav" "$work/b2.wav" "$work/b3.wav" "$work/b4.wav" "$work/big_win.wav" gain -n -3
# spin_loop: a soft whirr, 0.5 s of a low hum with a 16 Hz flutter (8 whole cycles, so it loops).
"${S[@]}" "$work/spin_loop.wav" synth 0.5 triangle 220 synth 0.5 sine mix 330 tremolo 16 70 lowpass 1800 \
  gain -n -16

for f in click coin death flip spin_tick win big_win spin_loop; do
  cp "$work/$f.wav" "$out/$f.wav"
done

# ---------------------------------------------------------------- music
# 120 bpm: one eighth is 0.25 s (11025 samples), a bar is 2 s; eight bars make the 16 s loop.
E=0.25
declare -A HZ=(
  [G2]=98.00 [A2]=110.00 [F2]=87.31 [C3]=130.81 [D3]=146.83 [E3]=164.81 [F3]=174.61 [G3]=196.00
  [A3]=220.00 [B3]=246.94 [C4]=261.63 [D4]=293.66 [E4]=329.63 [G4]=392.00 [B4]=493.88 [C5]=523.25
  [D5]=587.33 [E5]=659.26 [F5]=698.46 [G5]=783.99 [A5]=880.00 [C6]=1046.50 [D6]=1174.66
)

# note VOICE NAME EIGHTHS -> prints the path of a cached note file of that voice, pitch and length.
note() {
  local voice=$1 name=$2 len=$3 file dur
  file="$work/$voice-$name-$len.wav"
  dur=$(awk -v n="$len" -v e="$E" 'BEGIN { printf "%.4f", n * e }')
  if [ ! -f "$file" ]; then
    case $voice in
      rest) "${S[@]}" "$file" trim 0 "$dur" ;;
      lead) "${S[@]}" "$file" synth "$dur" triangle "${HZ[$name]}" synth "$dur" square mix "${HZ[$name]}" \
              gain -8 lowpass 2600 fade q 0.004 "$dur" "$(awk -v d="$dur" 'BEGIN { printf "%.4f", d * 0.7 }')" ;;
      bass) "${S[@]}" "$file" synth "$dur" square "${HZ[$name]}" gain -6 lowpass 700 \
              fade q 0.004 "$dur" "$(awk -v d="$dur" 'BEGIN { printf "%.4f", d * 0.5 }')" ;;
      kick) "${S[@]}" "$file" synth 0.14 sine 150-45 fade q 0.001 0.14 0.1 pad 0 "$(awk -v d="$dur" 'BEGIN { printf "%.4f", d - 0.14 }')" ;;
      hat)  "${S[@]}" "$file" synth 0.03 whitenoise highpass 7000 fade q 0 0.03 0.028 pad 0 "$(awk -v d="$dur" 'BEGIN { printf "%.4f", d - 0.03 }')" ;;
    esac
  fi
  echo "$file"
}

# line VOICE OUT TOKENS... : NAME or NAME:EIGHTHS, "-" is a one-eighth rest.
line() {
  local voice=$1 dest=$2 tok name len files=()
  shift 2
  for tok in "$@"; do
    name=${tok%%:*}
    len=1
    [ "$tok" != "$name" ] && len=${tok#*:}
    if [ "$name" = "-" ]; then files+=("$(note rest - "$len")"); else files+=("$(note "$voice" "$name" "$len")"); fi
  done
  sox -q "${files[@]}" "$dest"
}

# Bars: C  Am  F  G  C  Am  F  G
line lead "$work/lead.wav" \
  E5 - G5 C6:2 G5 E5 - \
  A5:2 G5 E5 D5:2 C5 - \
  C5 D5 E5:2 F5 E5 D5 - \
  D5 - G5:2 B4:2 D5 - \
  E5 G5 C6:2 D6 C6 G5 - \
  A5 G5 E5:2 C5 D5 E5 - \
  F5:2 A5 F5 E5:2 C5 - \
  D5 E5 D5 B4 G4:2 - -
line bass "$work/bass.wav" \
  C3:2 G3:2 C4:2 G3:2  A2:2 E3:2 A3:2 E3:2  F2:2 C3:2 F3:2 C3:2  G2:2 D3:2 G3:2 D3:2 \
  C3:2 G3:2 C4:2 G3:2  A2:2 E3:2 A3:2 E3:2  F2:2 C3:2 F3:2 C3:2  G2:2 D3:2 G3:2 B3:2
drums=()
for _ in 1 2 3 4 5 6 7 8; do drums+=(x:2 -:2 x:2 -:2); done
line kick "$work/kick.wav" "${drums[@]}"
hats=()
for _ in $(seq 1 32); do hats+=(- x); done
line hat "$work/hats.wav" "${hats[@]}"

# Soft chords, one per bar, fading in and out inside the bar.
chords=("C4 E4 G4" "A3 C4 E4" "F3 A3 C4" "G3 B3 D4" "C4 E4 G4" "A3 C4 E4" "F3 A3 C4" "G3 B3 D4")
pads=()
i=0
for c in "${chords[@]}"; do
  set -- $c
  "${S[@]}" "$work/pad$i.wav" synth 2 sine "${HZ[$1]}" synth 2 sine mix "${HZ[$2]}" synth 2 sine mix "${HZ[$3]}" \
    gain -10 fade q 0.3 2 0.5
  pads+=("$work/pad$i.wav")
  i=$((i + 1))
done
sox -q "${pads[@]}" "$work/pads.wav"

sox -q -m -v 0.32 "$work/lead.wav" -v 0.28 "$work/bass.wav" -v 0.14 "$work/pads.wav" \
  -v 0.24 "$work/kick.wav" -v 0.05 "$work/hats.wav" "$work/mix.wav" trim 0 16 gain -n -6
sox -q "$work/mix.wav" -C 4 "$out/music_loop.ogg"

echo "make_sounds.sh: wrote music_loop.ogg click.wav coin.wav death.wav flip.wav spin_tick.wav win.wav big_win.wav spin_loop.wav to $out"
