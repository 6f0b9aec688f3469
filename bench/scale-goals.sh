#!/usr/bin/env bash
# The figures of a large message list side by side, from one run: bytes a
# message costs in a mailbox list and in a .dbx list, re-sorting and loading
# a million messages, and `quenby list` of a mailbox against grep and
# against itself on glibc's allocator. CPU seconds are given beside wall
# seconds: on a shared machine the wall clock says little.
#   bench/scale-goals.sh [MEGABYTES] [DBX_MESSAGES] [BUILD]   defaults: 120 100000 build/release
# Needs the release build of quenby, bench_mbox_load, bench_oe_load,
# bench_dbx_generate and bench_mesg_sort.
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-120}
dbx_count=${2:-100000}
build=${3:-build/release}
quenby=$build/src/cli/quenby
corpus=../shared/corpus
for tool in "$quenby" "$build"/bench/{bench_mbox_load,bench_oe_load,bench_dbx_generate,bench_mesg_sort}; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mbox=$work/Bench.mbox
bench/mbox-generate.py "$mbox" "$megabytes" "$corpus"/mbox/mbox.rlug-? \
  "$corpus"/eml/mime4j/{example,basic-plain-very-long-lines,very-long-boundary,simple-attachment}.msg >/dev/null
cat "$mbox" >/dev/null  # warm the page cache
source bench/best.sh
none() { :; }
peak() { /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null && cat "$work/rss"; }

read -r _ _ _ _ mbox_bytes mbox_anonymous < <("$build/bench/bench_mbox_load" "$mbox")
"$build/bench/bench_dbx_generate" "$work/Bench.dbx" "$dbx_count" "$corpus"/eml/mime4j/*.msg >/dev/null
dbx_bytes=$("$build/bench/bench_oe_load" "$work/Bench.dbx" | sed -n 's/^resident memory: \([0-9]*\) bytes.*/\1/p')
rm -f "$work/Bench.dbx"

# Google Benchmark's CPU column is the main thread's.
sort_cpu() { awk -v name="$1" '$1 ~ name { print $4 / 1000 }' "$work/sort"; }
"$build/bench/bench_mesg_sort" \
  --benchmark_filter='BM_Resort(BySubject|ByDateSent)/|BM_LoadSortedBySubject/1000000' >"$work/sort" 2>/dev/null

read -r list_wall list_cpu < <(best none "$quenby" list "$mbox")
read -r grep_wall grep_cpu < <(best none bash -c 'grep -c "^From " "$1" | cat' grep "$mbox")
export QUENBY_SYSTEM_ALLOCATOR=1
read -r glibc_wall glibc_cpu < <(best none "$quenby" list "$mbox")
glibc_peak=$(peak "$quenby" list "$mbox")
unset QUENBY_SYSTEM_ALLOCATOR
list_peak=$(peak "$quenby" list "$mbox")

ratio() { echo "scale=2; $1 / $2" | bc; }
printf '%-58s %s\n' "Figure" "Measured"
printf '%-58s %s (anonymous memory %s)\n' "Bytes a message beyond its text, mailbox list" \
  "$mbox_bytes" "$mbox_anonymous"
printf '%-58s %s\n' "Resident bytes a message, $dbx_count-message .dbx list" "$dbx_bytes"
printf '%-58s %s s / %s s\n' "Re-sort 1,000,000 by date / by subject (main thread CPU)" \
  "$(sort_cpu BM_ResortByDateSent)" "$(sort_cpu BM_ResortBySubject/)"
printf '%-58s %s s\n' "Load 1,000,000 into a list by subject (main thread CPU)" \
  "$(sort_cpu BM_LoadSortedBySubject)"
printf '%-58s %sx wall, %sx CPU\n' "quenby list of $megabytes MB against grep -c '^From ' | cat" \
  "$(ratio "$list_wall" "$grep_wall")" "$(ratio "$list_cpu" "$grep_cpu")"
printf '%-58s %s time (CPU %s) / %s peak\n' "The manager against glibc on that listing" \
  "$(ratio "$list_wall" "$glibc_wall")" "$(ratio "$list_cpu" "$glibc_cpu")" \
  "$(ratio "$list_peak" "$glibc_peak")"
