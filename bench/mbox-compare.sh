#!/usr/bin/env bash
# Whole-process timings of `quenby list` on the benchmark mailbox for two
# builds of the tool, run in turn so that both see the same machine load:
#   bench/mbox-compare.sh OLD-QUENBY NEW-QUENBY [MEGABYTES] [RUNS]   defaults: 120 7
# QUENBY_CORPUS names the sample corpus (default ../shared/corpus).
# Prints the best wall and CPU seconds of each and new/old as a ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
old=$1
new=$2
megabytes=${3:-120}
runs=${4:-7}
corpus=${QUENBY_CORPUS:-../shared/corpus}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/Bench.mbox
messages=("$corpus"/mbox/mbox.rlug-? "$corpus"/eml/mime4j/{example,basic-plain-very-long-lines,very-long-boundary,simple-attachment}.msg)
count=$(bench/mbox-generate.py "$file" "$megabytes" "${messages[@]}")
cat "$file" >/dev/null  # warm the page cache
for tool in "$old" "$new"; do
  listed=$(("$("$tool" list "$file" | wc -l)" - 1))
  [ "$listed" = "$count" ] || { echo "$tool lists $listed of $count messages" >&2; exit 1; }
done

declare -A wall cpu
for _ in $(seq "$runs"); do
  for which in old new; do
    tool=$old
    [ "$which" = new ] && tool=$new
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$tool" list "$file" >/dev/null
    read -r w u s <"$work/time"
    c=$(echo "$u + $s" | bc)
    if [ -z "${wall[$which]:-}" ] || [ "$(echo "$w < ${wall[$which]}" | bc)" = 1 ]; then wall[$which]=$w; fi
    if [ -z "${cpu[$which]:-}" ] || [ "$(echo "$c < ${cpu[$which]}" | bc)" = 1 ]; then cpu[$which]=$c; fi
  done
done
echo "file:  $count messages, $(echo "scale=1; $(stat -c %s "$file") / 1000000" | bc) MB, best of $runs"
echo "old:   ${wall[old]}s wall, ${cpu[old]}s cpu"
echo "new:   ${wall[new]}s wall, ${cpu[new]}s cpu"
echo "new/old: $(echo "scale=3; ${wall[new]} / ${wall[old]}" | bc) wall, $(echo "scale=3; ${cpu[new]} / ${cpu[old]}" | bc) cpu"
