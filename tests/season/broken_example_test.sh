#!/usr/bin/env bash
# broken_example_test.sh BUILD TOP: the example season passes its checks with this build's
# programs; a copy of the example whose STORAL.USE holds the second run's diversions in the
# order of the diversion list (the carried-over diversion file of 31 October, not the users in
# the order of STORAL.SPA) fails them, with status 1 and the Table 5 figures that are wrong.
set -uo pipefail
build=$(cd "$1" && pwd) top=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! bash "$top/scripts/example-season" --bin "$build" --out "$work/good" >"$work/good.txt" 2>&1; then
  echo "the example season does not pass its checks:"; tail -30 "$work/good.txt"; exit 1
fi
grep -q "^Checked: " "$work/good.txt" || { echo "no checks reported:"; tail -30 "$work/good.txt"; exit 1; }
cp -r "$top/examples" "$work/broken"
carry=$(find "$build" -maxdepth 3 -type f -name flowac-carry -perm -u+x | head -n 1)
mkdir "$work/ald"
"$carry" "$work/good/current/run2/FLOWAC.NAL" 2025-10-31 "$work/ald" >/dev/null || exit 1
mv "$work/ald/FLOWAC.ALD" "$work/broken/storal/STORAL.USE"
bash "$top/scripts/example-season" --bin "$build" --example "$work/broken" --out "$work/bad" >"$work/bad.txt" 2>&1
status=$?
if [ "$status" != 1 ]; then echo "the broken example ends with status $status, not 1"; tail -30 "$work/bad.txt"; exit 1; fi
if ! grep -q "Table 5 charges 0.0 AF used; the season's results hold" "$work/bad.txt"; then
  echo "the broken example's failure does not name the wrong Table 5 figure:"; tail -30 "$work/bad.txt"; exit 1
fi
echo "the example passes; the broken copy fails with:"
grep -m 3 "Table 5" "$work/bad.txt"
