#!/usr/bin/env bash
# tindrove's main job on a demo machine: a local update server offers an application update,
# two modules and a data file for an installed application one version behind. With a display
# tindrove opens its main window (tick, Install, then close it); without one `tindrove /auto
# /silent` checks, downloads, verifies and installs them. Then what was installed is shown.
#   scripts/run-demo.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: run-demo.sh BUILD_DIR}")
tindrove="$build/tools/tindrove/tindrove"
server_tool="$build/tests/support/vostrel_update_server"
demo="$build/demo"
root="$demo/machine"        # stands for the Windows machine
catalogue="$demo/catalogue" # what the update server offers
work="$demo/work"           # tindrove's working directory: config.xml and the CA bundle
app="$root/c/Apps/Ledger"

rm -rf "$demo"
mkdir -p "$root" "$catalogue/dl" "$catalogue/lu/ledger" "$work" "$app"

# A program file carrying a version record, as the updater reads versions from executables.
program() { # major minor build revision
  local bytes="MZ demo program" c
  for c in V S _ V E R S I O N _ I N F O; do bytes+="$c\\x00"; done
  bytes+="\\x00\\x00\\x00\\x00\\xbd\\x04\\xef\\xfe\\x00\\x00\\x01\\x00"
  bytes+=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' "$2" 0 "$1" 0)
  bytes+=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' "$4" 0 "$3" 0)
  for c in $(seq 36); do bytes+="\\x00"; done
  printf '%b' "$bytes"
}

# The installed application, Vostrel Ledger 1.0.0.0, registered under the machine's registry.
program 1 0 0 0 > "$app/ledger"
key="$root/registry/HKEY_LOCAL_MACHINE/Software/Vostrel/Ledger/Settings"
mkdir -p "$key"
printf '%s' 'C:\Apps\Ledger' > "$key/InstallPath"

# The catalogue: Ledger 1.0.0.1, its reports module 2.0.0.0, the common charts module 1.2.0.0
# (a grey row in the window) and a data file of exchange rates.
stage="$demo/stage"
mkdir -p "$stage/app" "$stage/module/reports" "$stage/common/cmn_charts"
program 1 0 0 1 > "$stage/app/ledger"
printf 'Vostrel Ledger 1.0.0.1\n' > "$stage/app/whatsnew.txt"
printf 'Monthly summary report\n' > "$stage/module/reports/summary.txt"
printf 'Shared chart styles\n' > "$stage/common/cmn_charts/styles.txt"
(cd "$stage/app" && zip -q -X "$catalogue/dl/ledger-1.0.0.1.zip" ledger whatsnew.txt)
(cd "$stage/module" && zip -q -X "$catalogue/dl/ledger+reports-2.0.0.0.zip" reports/summary.txt)
(cd "$stage/common" && zip -q -X "$catalogue/dl/ledger+cmn_charts-1.2.0.0.zip" cmn_charts/styles.txt)
printf '<rates><rate currency="EUR">1.17</rate></rates>\n' > "$catalogue/lu/ledger/rates.xml"
md5() { md5sum "$1" | cut -d' ' -f1; }
cat > "$catalogue/check.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<update>
  <names><name short="ledger" full="Vostrel Ledger"/></names>
  <app app="ledger" ver="1.0.0.1" md5="$(md5 "$catalogue/dl/ledger-1.0.0.1.zip")" name="Ledger 1.0.0.1">Faster month-end close.</app>
  <client app="ledger" client="reports" ver="2.0.0.0" md5="$(md5 "$catalogue/dl/ledger+reports-2.0.0.0.zip")" name="Reports 2.0">Monthly summary.</client>
  <client app="ledger" client="cmn_charts" ver="1.2.0.0" md5="$(md5 "$catalogue/dl/ledger+cmn_charts-1.2.0.0.zip")" name="Charts 1.2">Chart styles shared by Vostrel's applications.</client>
  <data app="ledger"><file file="rates" name="Exchange rates">Rates for this month.</file></data>
</update>
EOF
printf '<config><mode>openssl</mode></config>\n' > "$work/config.xml"
# The windows' resource file and images, opened from the working directory.
cp "$(dirname "$tindrove")/tindrove.xrc" "$(dirname "$tindrove")/images.dat" "$work/"

# The server on a free port of 127.0.0.1, trusted through the CA it writes.
"$server_tool" "$catalogue" --ca "$work/ca-bundle.crt" > "$demo/server.log" 2>&1 &
server=$!
trap 'kill -TERM $server 2>/dev/null || true; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q '^serving ' "$demo/server.log" && break
  sleep 0.1
done
url=$(sed -n 's/^serving //p' "$demo/server.log")
[ -n "$url" ] || { echo "the update server did not start:"; cat "$demo/server.log"; exit 1; }

mode=()
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then mode=(/auto /silent); fi
echo "Running: tindrove ${mode[*]:-(window mode)} against $url"
if [ ${#mode[@]} -eq 0 ]; then echo "Tick the updates, press Install, then close the window."; fi
set +e
(cd "$work" && env -u https_proxy -u HTTPS_PROXY -u all_proxy -u ALL_PROXY -u no_proxy -u NO_PROXY \
  VOSTREL_ROOT="$root" VOSTREL_UPDATE_URL="$url" HOME="$demo" "$tindrove" ${mode[@]+"${mode[@]}"})
code=$?
set -e
echo "tindrove exited with $code"

echo
echo "Requests the update server answered:"
sed -n 's/^POST \/update.php \(.*\)$/  \1/p' "$demo/server.log" | cut -c1-110
echo
echo "Installed in $app:"
(cd "$app" && find . -type f | sort | sed 's/^\.\//  /')
echo "  ledger version: $(od -An -tu2 -j57 -N8 "$app/ledger" | awk '{print $2"."$1"."$4"."$3}')"
settings="$root/c/ProgramData/Vostrel/Vostrel Updater"
if [ -f "$settings/ledger-client.xml" ]; then
  echo "Client modules ($settings/ledger-client.xml):"
  sed 's/^/  /' "$settings/ledger-client.xml"
fi
exit $code
