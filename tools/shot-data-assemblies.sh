#!/bin/sh
# Opens the full sample configuration in the running program under Xvfb and
# takes screenshots of the Data Assemblies and the Monitor Parameters views.
# Usage: tools/shot-data-assemblies.sh <build dir> <out prefix>
#   writes <out prefix>-data-assemblies.png and <out prefix>-monitor.png
set -e
build=$(cd "${1:-build}" && pwd)
out=${2:-views}
home=$(mktemp -d)
cp -r "$(dirname "$0")/../data" "$home/"
cat > "$home/run.sh" <<SCRIPT
export CONFIGURATOR_HOME=$home
"$build/configurator" "$home/data/full-system.qrv" 2>/dev/null &
sleep 4
xdotool mousemove 233 86 click 1     # toolbar: Data Assemblies
sleep 1.5
for p in "76 164" "96 182" "116 200"; do   # open Furnace Zone 1, its Input class, instance 1
  set -- \$p
  xdotool mousemove \$1 \$2 click 1
  sleep 0.5
done
xdotool mousemove 600 740
sleep 0.5
import -window root "$out-data-assemblies.png"
xdotool mousemove 299 86 click 1     # toolbar: Monitor Parameters
sleep 1.5
xdotool mousemove 600 740
sleep 0.5
import -window root "$out-monitor.png"
kill \$! 2>/dev/null || true
SCRIPT
xvfb-run -a -s "-screen 0 1024x768x24" sh "$home/run.sh"
rm -rf "$home"
