#!/usr/bin/env bash
# check.sh PROGRAM CASE_FOLDER: the program's command line in a complete working directory (a
# copy of CASE_FOLDER, where a run would write its report). --help and --version print and exit 0,
# any other argument gives one line on standard error and exit 2; in no case does a file of the
# folder change or a new one appear.
set -uo pipefail
program=$1 case=$2
name=$(basename "$program")
work=$(mktemp -d) seen=$(mktemp -d)
trap 'rm -rf "$work" "$seen"' EXIT
cp -r "$case"/. "$work"/
rm -rf "$work/expected"
before=$(cd "$work" && ls -lA --time-style=+%s.%N && md5sum ./*)
failed=0
check() {  # check STATUS WHAT ARGS...: expected status and output
  local want=$1 what=$2; shift 2
  (cd "$work" && "$program" "$@" >"$seen/out" 2>"$seen/err" </dev/null)
  local status=$? lines
  lines=$(wc -l <"$seen/err")
  if [ "$status" != "$want" ]; then echo "$name $*: exit status $status, expected $want"; failed=1; fi
  case $what in
    help) grep -q "$name" "$seen/out" && grep -q "takes no arguments" "$seen/out" && [ "$lines" = 0 ] ||
            { echo "$name $*: no description on standard output"; failed=1; } ;;
    version) [ "$(wc -l <"$seen/out")" = 1 ] && grep -q "^$name " "$seen/out" && [ "$lines" = 0 ] ||
            { echo "$name $*: no version line"; failed=1; } ;;
    usage) [ "$lines" = 1 ] && [ ! -s "$seen/out" ] ||
            { echo "$name $*: expected one line on standard error, got $lines"; cat "$seen/err"; failed=1; } ;;
  esac
  local after
  after=$(cd "$work" && ls -lA --time-style=+%s.%N && md5sum ./*)
  if [ "$before" != "$after" ]; then echo "$name $*: the working folder changed"; diff <(echo "$before") <(echo "$after"); failed=1; fi
}
check 0 help --help
check 0 help -h
check 0 version --version
check 2 usage --bogus
check 2 usage FLOWAC.IND
check 2 usage --help extra
check 2 usage ""
[ $failed = 0 ] && echo "$name: command line handled, working folder untouched"
exit $failed
