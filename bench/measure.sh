# Sourced by the whole-process benchmarks: `measure COMMAND...` runs the
# command, leaving its wall time in ms in $ms and its peak memory (GNU time's
# maximum resident set) in KiB in $kib. It keeps its record in $dir, the
# benchmark's private directory.
[ -x /usr/bin/time ] || { echo "needs GNU time (/usr/bin/time)" >&2; exit 2; }

now_ns() { date +%s%N; }

measure() {
  measure_start=$(now_ns)
  /usr/bin/time -f %M -o "$dir/rss" "$@"
  measure_end=$(now_ns)
  ms=$(((measure_end - measure_start) / 1000000))
  kib=$(tail -n 1 "$dir/rss")
}
