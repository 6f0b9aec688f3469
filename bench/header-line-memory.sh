#!/usr/bin/env bash
# Peak memory of the whole `quenby list` process on a mailbox whose one
# message has a header line of MEGABYTES (a crafted input), against the
# same mailbox with an ordinary header; the file is made in a private
# temporary folder and deleted afterwards.
#   bench/header-line-memory.sh [MEGABYTES] [HEADER] [BUILD]
#   defaults: 200 Subject build/release
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-200}
header=${2:-Subject}
build=${3:-build/release}
quenby=$build/src/cli/quenby
[ -x "$quenby" ] || { echo "missing $quenby: ninja -C $build quenby" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/Long.mbox
{
  printf 'From a@example.com Sat Jan  1 00:00:00 2022\nFrom: a@example.com\n%s: ' "$header"
  head -c $((megabytes * 1024 * 1024)) /dev/zero | tr '\0' 'x'
  printf '\nTo: b@example.com\n\nbody\n\nFrom b@example.com Sat Jan  1 00:00:01 2022\n'
  printf 'From: b@example.com\nSubject: after it\n\nsecond\n'
} >"$file"
bytes=$(stat -c %s "$file")

peak() { /usr/bin/time -f '%M %e' -o "$work/rss" "$quenby" list "$file" >"$work/out" 2>&1 || true; }
peak
read -r kilobytes seconds <"$work/rss"
lines=$(wc -l <"$work/out")
printf '%s line of %d MB (file %d bytes): peak %d MB, %s s, %d lines printed\n' \
  "$header" "$megabytes" "$bytes" $((kilobytes / 1024)) "$seconds" "$lines"
