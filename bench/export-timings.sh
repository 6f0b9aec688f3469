#!/usr/bin/env bash
# Whole-process timing of `quenby export --eml` of a mailbox whose messages
# all have one subject, so that every name after the first takes a number
# (the goal: 20,000 messages in under 2 s). Best of three, output emptied
# before each run.
#   bench/export-timings.sh [MESSAGES] [BUILD]   defaults: 20000 build/release
set -euo pipefail
cd "$(dirname "$0")/.."
messages=${1:-20000}
build=${2:-build/release}
quenby=$build/src/cli/quenby
[ -x "$quenby" ] || { echo "missing $quenby: ninja -C $build quenby" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
box=$work/same.mbox
awk -v n="$messages" 'BEGIN {
  for (i = 1; i <= n; i++)
    printf "From a@example.org Sat Jan  1 00:00:00 2000\nSubject: same\n\nmessage %d\n\n", i
}' >"$box"

source bench/best.sh
empty() { rm -rf "$work/out"; }
read -r wall cpu < <(best empty "$quenby" export "$box" --eml "$work/out")
written=$(find "$work/out" -name '*.eml' | wc -l)
echo "export --eml of $messages messages with one subject: $wall s wall, $cpu s cpu ($written files)"
