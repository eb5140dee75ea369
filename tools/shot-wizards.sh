#!/bin/sh
# Opens the full sample configuration in the running program under Xvfb and
# takes screenshots of the Configuration Wizards view and of the screens of
# the heater-current wizard (three-loop and one-loop module) and of the loop
# calibration wizard (no device connected: its link test fails).
# Usage: tools/shot-wizards.sh <build dir> <out prefix>
#   writes <out prefix>-view.png, <out prefix>-heater3-<n>.png,
#   <out prefix>-heater1-<n>.png and <out prefix>-calibration-<n>.png
set -e
build=$(cd "${1:-build}" && pwd)
out=$(cd "$(dirname "${2:-wizards}")" && pwd)/$(basename "${2:-wizards}")
home=$(mktemp -d)
cp -r "$(dirname "$0")/../data" "$home/"
cat > "$home/run.sh" <<SCRIPT
export CONFIGURATOR_HOME=$home
shot() { xdotool mousemove 1000 760; sleep 0.7; import -window root "\$1"; }
"$build/configurator" "$home/data/full-system.qrv" 2>/dev/null &
sleep 4
xdotool mousemove 200 86 click 1                 # toolbar: Configuration Wizards
sleep 1.5
xdotool mousemove 77 236 click 1                 # expand Quench Tank (three loops)
sleep 0.5
xdotool mousemove 220 290 click 1                # its heater-current node
shot "$out-view.png"
xdotool key Return                               # the launcher
sleep 1
for n in 1 2 3 4 5 6; do
  shot "$out-heater3-\$n.png"
  xdotool key Return                             # Next
  sleep 0.5
done
xdotool key Escape
sleep 0.5
xdotool mousemove 220 308 click 1                # the calibration node
sleep 0.5
xdotool key Return
sleep 1
shot "$out-calibration-1.png"
xdotool key Return
sleep 0.5
xdotool type 1A2B
shot "$out-calibration-2.png"
xdotool key Return                               # runs: no device, the link test fails
sleep 3
shot "$out-calibration-3.png"
xdotool key Escape
sleep 0.5
xdotool mousemove 77 200 click 1                 # expand Furnace Zone 2 (one loop)
sleep 0.5
xdotool mousemove 220 254 click 1                # its heater-current node
sleep 0.3
xdotool key Return
sleep 1
for n in 1 2 3 4; do
  shot "$out-heater1-\$n.png"
  xdotool key Return
  sleep 0.5
done
xdotool key Escape
kill \$! 2>/dev/null || true
SCRIPT
xvfb-run -a -s "-screen 0 1024x768x24" sh "$home/run.sh"
rm -rf "$home"
