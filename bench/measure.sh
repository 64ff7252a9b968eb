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

# `versus_cat RUNS NAME REFERENCE COMMAND...` runs the command RUNS times side
# by side with `cat` copying REFERENCE (the bytes beside which the command is
# measured) into a file: a line per run with both wall times, their ratio and
# both peak memories, then the means. Before each run it calls the
# benchmark's own `before_run` (what to remove), after it `check_run RUN`
# (whether the run made what it should); the command's standard error goes to
# $dir/job.err, and is shown when the command fails.
versus_cat() {
  vc_runs=$1 vc_name=$2 vc_reference=$3
  shift 3
  printf 'run  %12s ms  cat ms  ratio  %12s KiB  cat KiB\n' "$vc_name" "$vc_name"
  vc_total=0
  vc_total_cat=0
  vc_i=1
  while [ "$vc_i" -le "$vc_runs" ]; do
    before_run
    rm -f "$dir/cat.copy"
    measure "$@" 2>"$dir/job.err" || { cat "$dir/job.err" >&2; exit 1; }
    vc_ms=$ms
    vc_kib=$kib
    check_run "$vc_i"
    measure sh -c 'exec cat "$1" > "$2"' cat "$vc_reference" "$dir/cat.copy"
    vc_ratio=$(awk -v a="$vc_ms" -v b="$ms" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    printf '%3d  %15d  %6d  %5s  %16d  %7d\n' "$vc_i" "$vc_ms" "$ms" "$vc_ratio" "$vc_kib" "$kib"
    vc_total=$((vc_total + vc_ms))
    vc_total_cat=$((vc_total_cat + ms))
    vc_i=$((vc_i + 1))
  done
  rm -f "$dir/cat.copy"
  awk -v a="$vc_total" -v b="$vc_total_cat" -v n="$vc_runs" -v name="$vc_name" \
    'BEGIN { printf "mean %s %.0f ms, cat %.0f ms, ratio %.2f\n", name, a / n, b / n, (b > 0 ? a / b : 0) }'
}
