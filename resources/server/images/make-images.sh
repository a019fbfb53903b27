#!/usr/bin/env bash
# Draws the tool bar and menu pictures (index 0 to 9, 26 x 26; the program
# picture 0 at 104 x 104, since the about box shows it large) and the
# program icon. Each picture is drawn eight times larger and scaled down, so
# the edges come out smooth. The results are committed; run this only to
# change a picture.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
IM=/usr/bin/convert
S=208  # drawing canvas: 8 x 26

draw() {  # draw <name> <draw arguments...>
  local name=$1; shift
  "$IM" -size ${S}x${S} xc:none "$@" -filter Lanczos -resize 26x26 -strip "PNG32:$name.png"
}

# 0: the program: a blue folder with a white up/down arrow pair.
program_picture() {
  "$IM" -size ${S}x${S} xc:none \
    -fill '#1f5fa8' -stroke '#123f73' -strokewidth 6 \
    -draw 'roundrectangle 14,40 96,80 14,14' \
    -draw 'roundrectangle 14,60 194,186 18,18' \
    -fill '#3d86d6' -stroke none -draw 'roundrectangle 22,76 186,178 12,12' \
    -fill white -stroke none \
    -draw 'polygon 74,92 112,128 88,128 88,166 60,166 60,128 36,128' \
    -draw 'polygon 134,166 96,130 120,130 120,92 148,92 148,130 172,130' "$@"
}
program_picture -filter Lanczos -resize 104x104 -strip PNG32:0.png

# 1: start: a green play triangle.
draw 1 -fill '#2e9e3e' -stroke '#1d6b29' -strokewidth 8 -draw 'polygon 52,28 52,180 180,104'

# 2: stop: a red square.
draw 2 -fill '#d23b30' -stroke '#8f231c' -strokewidth 8 -draw 'roundrectangle 40,40 168,168 16,16'

# 3: IP info: a globe.
draw 3 -fill '#2c7fd0' -stroke '#174a80' -strokewidth 8 -draw 'circle 104,104 104,22' \
  -fill none -stroke white -strokewidth 8 \
  -draw 'ellipse 104,104 36,80 0,360' -draw 'line 24,104 184,104' \
  -draw 'line 40,64 168,64' -draw 'line 40,144 168,144'

# 4: settings: a grey gear.
gear=()
for a in 0 45 90 135; do gear+=(-draw "translate 104,104 rotate $a rectangle -18,-92 18,92"); done
draw 4 -fill '#6b7580' -stroke none "${gear[@]}" -draw 'circle 104,104 104,34' \
  -fill none -stroke white -strokewidth 0 -fill white -draw 'circle 104,104 104,78'

# 5: help: a white question mark in a blue circle.
draw 5 -fill '#2c7fd0' -stroke '#174a80' -strokewidth 8 -draw 'circle 104,104 104,22' \
  -fill white -stroke none -font DejaVu-Sans-Bold -pointsize 150 -gravity center -annotate +0+4 '?'

# 6: about: a white "i" in a blue circle.
draw 6 -fill '#2c7fd0' -stroke '#174a80' -strokewidth 8 -draw 'circle 104,104 104,22' \
  -fill white -stroke none -draw 'circle 104,62 104,48' -draw 'roundrectangle 90,88 118,166 6,6'

# 7: home page: an orange house.
draw 7 -fill '#e07b1a' -stroke '#99520d' -strokewidth 8 \
  -draw 'polygon 104,20 192,100 164,100 164,184 44,184 44,100 16,100' \
  -fill white -stroke none -draw 'rectangle 88,124 120,184'

# 8: not used by any command.
"$IM" -size 26x26 xc:none -strip PNG32:8.png

# 9: exit: a door with a red arrow leaving it.
draw 9 -fill '#8a5a2b' -stroke '#5a3a1a' -strokewidth 6 -draw 'rectangle 30,16 118,192' \
  -fill '#f2e6d0' -stroke none -draw 'rectangle 42,28 106,180' \
  -fill '#d23b30' -draw 'polygon 196,104 148,60 148,86 76,86 76,122 148,122 148,148'

# The program icon: the program picture at the sizes Windows asks for.
for n in 16 24 32 48 256; do program_picture -filter Lanczos -resize ${n}x${n} -strip "PNG32:/tmp/kelvara-icon-$n.png"; done
"$IM" /tmp/kelvara-icon-{16,24,32,48,256}.png kelvara.ico
rm -f /tmp/kelvara-icon-*.png
