#!/usr/bin/env bash
# Installs the application into a running simulated Mac as a download would
# put it there: /Applications/Kelvara.app carrying the helper and its
# launch-daemon property list in Contents/Library/LaunchDaemons, the helper
# and the application signed by our team through the administrator (only it
# holds the team's signing key). The helper is not deployed: the application
# registers it when it first finds no helper (or installs it with the
# administrator's password when asked). With KELVARA_BUNDLE_REGISTRATION=0
# the bundle carries no launch-daemon property list, as a development build
# does, so only the administrator install works. Usage: install-into-sim.sh
# BIN_DIR
set -euo pipefail
bin=${1:?usage: install-into-sim.sh BIN_DIR}
sim="$bin/kelvara-sim"
label=com.kelvara.KelvaraHelper
team=KELVARA000
root=${KELVARA_SIM_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/kelvara/sim}
daemons="$root/Applications/Kelvara.app/Contents/Library/LaunchDaemons"

mkdir -p "$daemons" "$root/Library/Logs"
install -m 0755 "$bin/KelvaraHelper" "$daemons/KelvaraHelper.new"
mv -f "$daemons/KelvaraHelper.new" "$daemons/KelvaraHelper"
cat > "$daemons/$label.plist.new" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Label</key><string>$label</string>
  <key>BundleProgram</key><string>Contents/Library/LaunchDaemons/KelvaraHelper</string>
  <key>MachServices</key><dict><key>$label</key><true/></dict>
  <key>StandardOutPath</key><string>/Library/Logs/KelvaraHelper.log</string>
  <key>StandardErrorPath</key><string>/Library/Logs/KelvaraHelper.error.log</string>
</dict>
</plist>
PLIST
mv -f "$daemons/$label.plist.new" "$daemons/$label.plist"
if [ "${KELVARA_BUNDLE_REGISTRATION:-1}" = 0 ]; then rm -f "$daemons/$label.plist"; fi

"$sim" sudo sign "$bin/Kelvara" --identifier com.kelvara.Kelvara --team "$team" --developer-id >/dev/null
"$sim" sudo sign "$daemons/KelvaraHelper" --identifier "$label" --team "$team" --developer-id >/dev/null
