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

# Toolbar buttons: 24 x 24 pixels with transparency, drawn at 48 x 48 and
# scaled down, into data/core/Toolbar/. One picture a command, each of its
# own shape so that the buttons can be told apart without their tooltips.
out=data/core/Toolbar
mkdir -p "$out"
ink='#1d3f6e'; blue='#4f86c6'; orange='#f4a340'; green='#2e7d4f'; red='#c0392b'; paper='#ffffff'; grey='#6b7785'
icon() {
  name=$1; shift
  convert -size 48x48 xc:none -strokewidth 3 "$@" -resize 24x24 "PNG32:$out/$name.png"
}
# New: a sheet with a folded corner and a star.
icon new -fill "$paper" -stroke "$ink" -draw 'polygon 10,4 30,4 40,14 40,44 10,44' \
  -fill '#dce8f7' -draw 'polygon 30,4 30,14 40,14' \
  -fill "$orange" -stroke none -draw 'circle 36,38 44,38'
# Open: a folder, its lid open.
icon open -fill "$orange" -stroke "$ink" -draw 'polygon 4,12 18,12 22,16 40,16 40,40 4,40' \
  -fill '#f8c98a' -draw 'polygon 4,40 12,22 46,22 40,40'
# Save: a floppy disk.
icon save -fill "$blue" -stroke "$ink" -draw 'polygon 6,6 36,6 42,12 42,42 6,42' \
  -fill "$paper" -stroke none -draw 'rectangle 13,9 33,20' \
  -fill "$ink" -draw 'rectangle 27,11 31,18' -fill "$paper" -draw 'rectangle 12,28 36,40'
# System Configuration: a rack, one bus module and four loop modules.
icon sysconfig -fill '#dce8f7' -stroke "$ink" -draw 'rectangle 4,10 44,40' \
  -fill "$orange" -stroke "$ink" -strokewidth 2 -draw 'rectangle 8,14 15,36' \
  -fill "$blue" -draw 'rectangle 18,14 24,36' -draw 'rectangle 26,14 32,36' -draw 'rectangle 34,14 40,36'
# Configuration Wizards: a wand with sparkles.
icon wizards -stroke "$ink" -strokewidth 5 -draw 'line 8,42 30,20' \
  -stroke "$orange" -strokewidth 5 -draw 'line 30,20 36,14' \
  -stroke none -fill "$orange" -draw 'polygon 38,2 40,8 46,10 40,12 38,18 36,12 30,10 36,8' \
  -fill "$blue" -draw 'circle 20,10 23,10' -draw 'circle 42,30 45,30'
# Data Assemblies: two columns of words, read and write, an arrow between.
icon assemblies -fill "$paper" -stroke "$ink" -strokewidth 2 -draw 'rectangle 4,6 18,42' -draw 'rectangle 30,6 44,42' \
  -fill "$blue" -stroke none -draw 'rectangle 7,10 15,14' -draw 'rectangle 7,18 15,22' -draw 'rectangle 7,26 15,30' \
  -fill "$green" -draw 'rectangle 33,10 41,14' -draw 'rectangle 33,18 41,22' \
  -fill "$orange" -draw 'polygon 20,21 26,21 26,16 30,24 26,32 26,27 20,27'
# Expert View: a grid of values with a pencil.
icon expert -fill "$paper" -stroke "$ink" -strokewidth 2 -draw 'rectangle 4,6 40,40' \
  -draw 'line 4,15 40,15' -draw 'line 4,24 40,24' -draw 'line 4,33 40,33' -draw 'line 18,6 18,40' \
  -stroke "$orange" -strokewidth 6 -draw 'line 26,42 44,24' -stroke "$ink" -strokewidth 2 -draw 'line 44,24 46,22'
# Monitor Parameters: a gauge with its needle.
icon monitor -fill "$paper" -stroke "$ink" -draw 'circle 24,26 24,6' \
  -stroke "$green" -strokewidth 4 -fill none -draw 'arc 10,12 38,40 180,250' \
  -stroke "$orange" -draw 'arc 10,12 38,40 250,310' -stroke "$red" -draw 'arc 10,12 38,40 310,360' \
  -stroke "$ink" -strokewidth 3 -draw 'line 24,26 34,14' -fill "$ink" -stroke none -draw 'circle 24,26 27,26'
# Read from the device: the device, an arrow down out of it.
icon read -fill "$grey" -stroke "$ink" -draw 'rectangle 6,4 42,16' -fill "$green" -stroke none -draw 'circle 36,10 38,10' \
  -fill "$blue" -stroke "$ink" -strokewidth 2 -draw 'polygon 18,20 30,20 30,30 38,30 24,44 10,30 18,30'
# Send to the device: an arrow up into the device.
icon send -fill "$grey" -stroke "$ink" -draw 'rectangle 6,32 42,44' -fill "$green" -stroke none -draw 'circle 36,38 38,38' \
  -fill "$orange" -stroke "$ink" -strokewidth 2 -draw 'polygon 18,28 30,28 30,18 38,18 24,4 10,18 18,18'
# Summary: a page of lines with a table.
icon summary -fill "$paper" -stroke "$ink" -draw 'rectangle 8,4 40,44' \
  -stroke "$blue" -strokewidth 3 -draw 'line 13,11 35,11' -draw 'line 13,18 35,18' \
  -stroke "$ink" -strokewidth 2 -fill '#dce8f7' -draw 'rectangle 13,24 35,38' -draw 'line 24,24 24,38' -draw 'line 13,31 35,31'
# Device-description file: a chip on a page.
icon devicefile -fill "$paper" -stroke "$ink" -draw 'polygon 6,4 30,4 40,14 40,44 6,44' \
  -fill "$ink" -stroke none -draw 'rectangle 14,20 32,36' \
  -stroke "$ink" -strokewidth 2 -draw 'line 11,24 14,24' -draw 'line 11,32 14,32' -draw 'line 32,24 35,24' -draw 'line 32,32 35,32' \
  -fill "$orange" -stroke none -draw 'rectangle 18,24 28,32'
# Help: a question mark in a circle.
icon help -fill "$blue" -stroke "$ink" -draw 'circle 24,24 24,3' \
  -fill "$paper" -stroke none -font "$bold" -pointsize 32 -gravity center -annotate +0+2 '?'
