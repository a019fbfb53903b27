#!/usr/bin/env bash
# Draws the wizard's pictures: page 1's image list (0 the installer, 32 x 32;
# 1 all users, 256 x 256; 2 me only and 3 about, 128 x 128), page 2's
# language picture (32 x 32) and page 8's picture (128 x 128). Each is drawn
# on a 512 x 512 canvas and scaled down, so the edges come out smooth. The
# results are committed; run this only to change a picture.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
IM=/usr/bin/convert

draw() {  # draw <file> <size> <draw arguments...>
  local file=$1 size=$2; shift 2
  "$IM" -size 512x512 xc:none "$@" -filter Lanczos -resize "${size}x${size}" -strip "PNG32:$file"
}

PERSON=()
person() {  # person <x> <fill> <stroke>: appends head and shoulders centred at x to PERSON
  PERSON+=(-fill "$2" -stroke "$3" -strokewidth 14 -draw "circle $1,170 $1,95"
    -draw "path 'M $(($1 - 150)),450 Q $(($1 - 150)),270 $1,270 Q $(($1 + 150)),270 $(($1 + 150)),450 Z'")
}

# 0: the installer: a box with a blue arrow going into it.
draw mode0.png 32 \
  -fill '#c98d3c' -stroke '#7a5220' -strokewidth 16 -draw 'polygon 70,230 442,230 442,470 70,470' \
  -fill '#e0ab62' -draw 'polygon 70,230 442,230 400,170 112,170' \
  -fill '#1f5fa8' -stroke '#123f73' -strokewidth 12 \
  -draw 'polygon 206,30 306,30 306,200 376,200 256,330 136,200 206,200'
# 1: all users: two people.
PERSON=(); person 170 '#5f8fc8' '#2d4f7a'; person 342 '#1f5fa8' '#123f73'
draw mode1.png 256 "${PERSON[@]}"
# 2: me only: one person.
PERSON=(); person 256 '#2e9e3e' '#1d6b29'
draw mode2.png 128 "${PERSON[@]}"
# 3: about: an "i" in a blue circle.
draw mode3.png 128 -fill '#1f5fa8' -stroke '#123f73' -strokewidth 16 -draw 'circle 256,256 256,40' \
  -fill white -stroke none -draw 'circle 256,150 256,115' -draw 'roundrectangle 222,215 290,400 14,14'
# Page 2: a globe.
draw language0.png 32 -fill '#2c7fd0' -stroke '#174a80' -strokewidth 18 -draw 'circle 256,256 256,50' \
  -fill none -stroke white -strokewidth 18 \
  -draw 'ellipse 256,256 90,200 0,360' -draw 'line 60,256 452,256' \
  -draw 'line 100,160 412,160' -draw 'line 100,352 412,352'
# Page 8: a green tick in a circle.
draw finish0.png 128 -fill '#2e9e3e' -stroke '#1d6b29' -strokewidth 16 -draw 'circle 256,256 256,40' \
  -fill none -stroke white -strokewidth 48 -draw "polyline 150,260 228,340 370,180"
