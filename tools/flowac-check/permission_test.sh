#!/bin/sh
# flowac-check on a folder whose FLOWAC.HSR cannot be read, as a user other than root (root reads
# it regardless): the program's words, "cannot be opened: Permission denied". Skipped (77) where
# no other user can be taken on.
exe=$1 case=$2
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
cp "$case"/FL* "$tmp"/ && chmod 755 "$tmp" && chmod 644 "$tmp"/* && chmod 000 "$tmp/FLOWAC.HSR"
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "skipped: no setpriv to run as another user"; exit 77; }
    as="setpriv --reuid=65534 --regid=65534 --clear-groups"
    $as true 2>/dev/null || { echo "skipped: cannot run as user 65534"; exit 77; }
    $as test -x "$exe" || { echo "skipped: $exe cannot be run by user 65534"; exit 77; }
else
    as=""
fi
out=$(printf 'Y\nY\nY\n' >"$tmp/answers.txt"; chmod 644 "$tmp/answers.txt"; $as "$exe" --answers "$tmp/answers.txt" "$tmp")
echo "$out"
echo "$out" | grep -q 'FLOWAC.HSR:1:1: error: the file cannot be used: the run stops ("FLOWAC.HSR: cannot be opened: Permission denied")'
