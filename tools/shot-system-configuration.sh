#!/bin/sh
# Builds a system by double-clicks in the running program under Xvfb and
# takes a screenshot of the System Configuration view.
# Usage: tools/shot-system-configuration.sh <build dir> <out.png>
set -e
build=$(cd "${1:-build}" && pwd)
out=${2:-system-configuration.png}
home=$(mktemp -d)
cp -r "$(dirname "$0")/../data" "$home/"
cat > "$home/run.sh" <<SCRIPT
export CONFIGURATOR_HOME=$home
"$build/configurator" 2>/dev/null &
sleep 3
xdotool mousemove 659 492 click 1   # the start dialog's Continue (new system)
sleep 1
for p in "164 182" "178 254" "176 272" "180 236" "178 254"; do
  set -- \$p
  xdotool mousemove \$1 \$2 click --repeat 2 --delay 80 1
  sleep 1
done
xdotool mousemove 600 500
sleep 0.5
import -window root "$out"
kill \$! 2>/dev/null || true
SCRIPT
xvfb-run -a -s "-screen 0 1024x768x24" sh "$home/run.sh"
rm -rf "$home"
