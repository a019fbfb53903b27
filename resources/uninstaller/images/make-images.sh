#!/usr/bin/env bash
# Draws the uninstaller's pictures: 0 the program picture (256 x 256, taken
# from the server's icon, so both programs show the same one), 1 to 3 the
# pictures of the About, Uninstall and Exit buttons (128 x 128). Each
# button picture is drawn at 208 x 208 and scaled down for smooth edges.
# The results are committed; run this only to change a picture.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
IM=/usr/bin/convert
S=208

draw() {  # draw <name> <draw arguments...>
  local name=$1; shift
  "$IM" -size ${S}x${S} xc:none "$@" -filter Lanczos -resize 128x128 -strip "PNG32:$name.png"
}

"$IM" '../../server/images/kelvara.ico[4]' -strip PNG32:0.png

# 1: about: a white "i" in a blue circle.
draw 1 -fill '#2c7fd0' -stroke '#174a80' -strokewidth 8 -draw 'circle 104,104 104,22' \
  -fill white -stroke none -draw 'circle 104,62 104,48' -draw 'roundrectangle 90,88 118,166 6,6'

# 2: uninstall: a red bin.
draw 2 -fill '#d23b30' -stroke '#8f231c' -strokewidth 8 \
  -draw 'roundrectangle 40,40 168,60 6,6' -draw 'roundrectangle 84,22 124,40 6,6' \
  -draw 'polygon 52,66 156,66 144,190 64,190' \
  -stroke white -strokewidth 10 -draw 'line 82,86 86,170' -draw 'line 104,86 104,170' -draw 'line 126,86 122,170'

# 3: exit: a door with a red arrow leaving it.
draw 3 -fill '#8a5a2b' -stroke '#5a3a1a' -strokewidth 6 -draw 'rectangle 30,16 118,192' \
  -fill '#f2e6d0' -stroke none -draw 'rectangle 42,28 106,180' \
  -fill '#d23b30' -draw 'polygon 196,104 148,60 148,86 76,86 76,122 148,122 148,148'
