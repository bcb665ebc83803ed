# Sourced by the idle benchmarks. They define tmx (their private tmux server) and run the
# program in the pane "idle"; this waits for its screen and measures the CPU it uses.

# Polls the pane for the pattern, up to the given number of tries 50 ms apart.
idle_wait_for() {
  local pattern=$1 tries=$2
  for _ in $(seq "$tries"); do
    tmx capture-pane -p -t idle | grep -q -- "$pattern" && return 0
    sleep 0.05
  done
  return 1
}

# The process the pane runs.
idle_pid() { tmx display -p -t idle '#{pane_pid}'; }

# Prints the CPU the process uses (utime + stime from /proc) over the seconds, nothing typed.
idle_cpu() {
  local label=$1 pid=$2 seconds=$3 hz before after
  ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  hz=$(getconf CLK_TCK)
  before=$(ticks)
  sleep "$seconds"
  after=$(ticks)
  awk -v label="$label" -v t="$((after - before))" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%s %d s: %d CPU ticks (%.0f per s), %.2f %% of one core\n", label, s, t, hz, 100 * t / hz / s }'
}
