#!/bin/sh
# Draws the pictures of the splash window, the start dialog and the about box,
# and the drag icon, into data/core/<En|Eu>/Images/. Plain shapes and text,
# made with ImageMagick; run it again after changing a picture.
set -e
cd "$(dirname "$0")/.."
font=DejaVu-Sans
bold=DejaVu-Sans-Bold
for v in En Eu; do
  out=data/core/$v/Images
  mkdir -p "$out"
  # Splash and about box: 450 x 300 pixels (the window's whole area).
  for name in frm_Splash_Image_1.gif frm_About_Image_1.gif; do
    convert -size 450x300 gradient:'#1d3f6e-#4f86c6' \
      -fill '#f4a340' -draw 'rectangle 0,196 450,200' \
      -fill '#ffffff' -draw 'roundrectangle 24,28 92,96 10,10' \
      -fill '#d9482b' -draw 'rectangle 36,60 44,88' -draw 'rectangle 50,48 58,88' \
      -draw 'rectangle 64,40 72,88' -draw 'rectangle 78,54 84,88' \
      -font "$bold" -pointsize 30 -fill white -annotate +110+72 'Configurator' \
      -font "$font" -pointsize 13 -fill '#dce8f7' -annotate +112+96 'Modular multi-loop temperature control' \
      "$out/$name"
  done
  # Start dialog heading strip: 448 x 52 pixels.
  convert -size 448x52 gradient:'#4f86c6-#1d3f6e' -rotate 90 -resize 448x52! \
    -fill white -font "$bold" -pointsize 18 -annotate +14+33 'Start a piece of work' \
    -fill '#f4a340' -draw 'rectangle 0,49 448,52' \
    "$out/frm_Project_Wizard_Image_2.gif"
  # Drag icon of the driver tree: 32 x 32 pixels.
  convert -size 32x32 xc:none -fill '#4f86c6' -stroke '#1d3f6e' -draw 'roundrectangle 3,6 28,26 4,4' \
    -fill white -stroke none -draw 'rectangle 8,12 23,14' -draw 'rectangle 8,18 19,20' \
    "$out/drag_driver.gif"
done
