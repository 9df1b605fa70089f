#!/usr/bin/env bash
# Installs the application and the helper into a running simulated Mac the
# way an administrator deployment does: both signed by our team through the
# administrator (only it holds the team's signing key), the helper copied
# into /Library/PrivilegedHelperTools with its launch-daemon property list in
# /Library/LaunchDaemons, and returns once the simulated launchd has loaded
# it, so the first connection starts it. Usage: install-into-sim.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: install-into-sim.sh BIN_DIR}
sim="$bin/kelvara-sim"
label=com.kelvara.KelvaraHelper
team=KELVARA000
root=${KELVARA_SIM_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/kelvara/sim}

"$sim" sudo sign "$bin/Kelvara" --identifier com.kelvara.Kelvara --team "$team" --developer-id >/dev/null
"$sim" sudo sign "$bin/KelvaraHelper" --identifier "$label" --team "$team" --developer-id >/dev/null

mkdir -p "$root/Library/PrivilegedHelperTools" "$root/Library/LaunchDaemons" "$root/Library/Logs"
install -m 0755 "$bin/KelvaraHelper" "$root/Library/PrivilegedHelperTools/$label.new"
mv -f "$root/Library/PrivilegedHelperTools/$label.new" "$root/Library/PrivilegedHelperTools/$label"
cat > "$root/Library/LaunchDaemons/$label.plist.new" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Label</key><string>$label</string>
  <key>MachServices</key><dict><key>$label</key><true/></dict>
  <key>Program</key><string>/Library/PrivilegedHelperTools/$label</string>
  <key>StandardOutPath</key><string>/Library/Logs/KelvaraHelper.log</string>
  <key>StandardErrorPath</key><string>/Library/Logs/KelvaraHelper.error.log</string>
</dict>
</plist>
PLIST
mv -f "$root/Library/LaunchDaemons/$label.plist.new" "$root/Library/LaunchDaemons/$label.plist"
chmod 0644 "$root/Library/LaunchDaemons/$label.plist"
# launchd trusts only what the administrator owns.
"$sim" sudo chown root:wheel "$root/Library/PrivilegedHelperTools/$label" "$root/Library/LaunchDaemons/$label.plist" >/dev/null

# launchd also looks when asked for its list; the bound covers a slow start.
for _ in $(seq 100); do
  jobs=$("$sim" launchd --json 2>/dev/null) || jobs=""
  if grep -q "\"label\": \"$label\"" <<<"$jobs"; then exit 0; fi
  sleep 0.1
done
echo "install-into-sim.sh: the simulated launchd did not load $label (see $root/Library/Logs/kelvara-simd.log)" >&2
exit 1
