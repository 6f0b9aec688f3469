#!/usr/bin/env bash
# Where the memory of a mailbox list goes at the peak of its load, on the
# memory manager and on glibc side by side (bench_memory_account run twice),
# and how the difference between them splits: the blocks in use (each
# allocator's rounding and headers), the slab heaps' layout (sub-block
# ends, descriptor areas, free slots and sub-blocks) and free space. A
# block of whole pages counts whole here, though pages it never touched
# are not resident.
#   bench/manager-memory.sh MAILBOX [BUILD]   default build: build/release
set -euo pipefail
cd "$(dirname "$0")/.."
mailbox=${1:?usage: bench/manager-memory.sh MAILBOX [BUILD]}
build=${2:-build/release}
account=$build/bench/bench_memory_account
[ -x "$account" ] || { echo "missing $account: ninja -C $build bench_memory_account" >&2; exit 1; }
cat "$mailbox" >/dev/null  # warm the page cache
paste <("$account" "$mailbox") <(QUENBY_SYSTEM_ALLOCATOR=1 "$account" "$mailbox") | awk '
  { m[$1] = $2; if (NF == 4) g[$3] = $4 }
  function mb(bytes) { return sprintf("%8.2f", bytes / 1048576) }
  function row(name, manager, glibc) {
    printf "%-44s %s %s %s\n", name, mb(manager), mb(glibc), mb(manager - glibc)
  }
  END {
    ends = m["small.sub_block_ends"] + m["medium.sub_block_ends"]
    descriptors = m["small.descriptors"] + m["medium.descriptors"]
    free = m["small.free_slots"] + m["small.free_sub_blocks"] + m["medium.free_slots"] + m["medium.free_sub_blocks"]
    # glibc serves the C libraries in both processes; on glibc it also
    # serves every block the manager holds, a large one by a mapping.
    glibc_blocks = g["glibc.in_use"] + g["glibc.mapped"] - m["glibc.in_use"]
    manager_blocks = m["small.used"] + m["medium.used"] + m["big.used"]
    printf "%d messages; MB at the peak of the load      manager    glibc  difference\n", m["messages"]
    row("anonymous memory", m["anonymous"], g["anonymous"])
    row("  blocks in use (rounding, headers)", manager_blocks, glibc_blocks)
    row("  slab heaps: sub-block ends", ends, 0)
    row("  slab heaps: descriptor areas", descriptors, 0)
    row("  slab heaps: free slots and sub-blocks", free, 0)
    row("  free space (big heap, glibc heap)", m["big.free"] + m["glibc.free"], g["glibc.free"])
    row("  the C libraries (glibc in both)", m["glibc.in_use"], m["glibc.in_use"])
  }'
