# Sourced by the idle benchmarks. They define tmx (their private tmux server) and run the
# programs in panes; this waits for a pane's screen and measures what an idle process costs.

# Polls the pane for the pattern, up to the given number of tries 50 ms apart.
idle_wait_for() {
  local pattern=$1 tries=$2 pane=${3:-idle}
  for _ in $(seq "$tries"); do
    tmx capture-pane -p -t "$pane" | grep -q -- "$pattern" && return 0
    sleep 0.05
  done
  return 1
}

# The process a pane runs.
idle_pid() { tmx display -p -t "${1:-idle}" '#{pane_pid}'; }

# CPU ticks (utime + stime) and wake-ups (context switches: each time the process slept
# and was woken, or was put off the processor) of a process so far, summed over its threads.
idle_sample() {
  local pid=$1 ticks switches=0 t n
  ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  for t in /proc/"$pid"/task/*; do
    n=$(awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s}' "$t/status")
    switches=$((switches + n))
  done
  echo "$ticks $switches"
}

# Prints the CPU and the wake-ups of each labelled process over the same seconds, nothing
# typed: idle_measure SECONDS LABEL PID [LABEL PID ...]
idle_measure() {
  local seconds=$1; shift
  local -a labels=() pids=() before=()
  while [ $# -gt 0 ]; do labels+=("$1"); pids+=("$2"); shift 2; done
  local i hz
  hz=$(getconf CLK_TCK)
  for i in "${!pids[@]}"; do before[i]=$(idle_sample "${pids[i]}"); done
  sleep "$seconds"
  for i in "${!pids[@]}"; do
    read -r t0 w0 <<<"${before[i]}"
    read -r t1 w1 <<<"$(idle_sample "${pids[i]}")"
    awk -v label="${labels[i]}" -v t="$((t1 - t0))" -v w="$((w1 - w0))" -v hz="$hz" -v s="$seconds" \
      'BEGIN { printf "%s, %d s: %d wake-ups, %d CPU ticks of 1/%d s (%.2f %% of one core)\n", label, s, w, t, hz, 100 * t / hz / s }'
  done
}

# The old single-process form: idle_cpu LABEL PID SECONDS.
idle_cpu() { idle_measure "$3" "$1" "$2"; }
