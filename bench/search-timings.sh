#!/usr/bin/env bash
# Whole-process timings of the search index on a large mailbox and a large
# folder file: listing the store, building its index from nothing, bringing
# an unchanged index up to date, the index's size, and single searches in it.
# Ratios are given of the wall clock (the figure a user waits for; an index
# build reads on several threads) and of CPU time (user + system), which a
# loaded machine disturbs less.
#   bench/search-timings.sh [MEGABYTES] [COUNT] [BUILD]   defaults: 120 100000 build/release
# Needs the release build of quenby, bench_dbx_generate and bench_search_query;
# the corpus is ../shared/corpus unless QUENBY_CORPUS names it.
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-120}
count=${2:-100000}
build=${3:-build/release}
quenby=$build/src/cli/quenby
generate=$build/bench/bench_dbx_generate
query=$build/bench/bench_search_query
corpus=${QUENBY_CORPUS:-../shared/corpus}
for tool in "$quenby" "$generate" "$query"; do
  [ -x "$tool" ] || { echo "missing $tool: ninja -C $build quenby bench_dbx_generate bench_search_query" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache
mbox=$work/Bench.mbox
dbx=$work/Bench.dbx
bench/mbox-generate.py "$mbox" "$megabytes" "$corpus"/mbox/mbox.rlug-? \
  "$corpus"/eml/mime4j/{example,basic-plain-very-long-lines,very-long-boundary,simple-attachment}.msg >/dev/null
"$generate" "$dbx" "$count" "$corpus"/eml/mime4j/*.msg >/dev/null

source bench/best.sh
none() { :; }
fresh() { rm -rf "$XDG_CACHE_HOME"; }
ratio() { echo "scale=2; $1 / $2" | bc; }

# STORE, then the searches to time.
measure() {
  local store=$1
  shift
  cat "$store" >/dev/null  # warm the page cache
  local bytes messages list list_cpu build build_cpu update update_cpu
  bytes=$(stat -c %s "$store")
  messages=$(( $("$quenby" list "$store" --fields key | wc -l) - 1 ))
  read -r list list_cpu < <(best none "$quenby" list "$store" --fields key)
  read -r build build_cpu < <(best fresh "$quenby" search "$store" zzzznothing --fields key)
  read -r update update_cpu < <(best none "$quenby" search "$store" zzzznothing --fields key)
  local index
  index=$(find "$XDG_CACHE_HOME" -name '*.sqlite' -printf '%s\n' | head -1)
  echo "$(basename "$store"): $messages messages, $(echo "scale=1; $bytes / 1000000" | bc) MB"
  echo "  list:                ${list}s (cpu ${list_cpu}s)"
  echo "  search, no index:    ${build}s (cpu ${build_cpu}s), $(ratio "$build" "$list")x the listing (cpu $(ratio "$build_cpu" "$list_cpu")x)"
  echo "  search, index as is: ${update}s (cpu ${update_cpu}s), $(ratio "$update" "$list")x the listing (cpu $(ratio "$update_cpu" "$list_cpu")x)"
  echo "  index size:          $(echo "scale=1; $index / 1000000" | bc) MB, $(ratio "$index" "$bytes")x the store"
  "$query" "$store" "$@" | sed 's/^/  query /'
}

measure "$mbox" linux '"from the archive"' '"copy 12345"' 'from:mmihai after:2003-01-01'
measure "$dbx" rhubarb '"simple message"' 'subject:simple'
