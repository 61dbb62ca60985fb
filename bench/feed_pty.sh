# Sourced by the feed benchmarks: a work folder, cleanup at exit, and a real pseudo-terminal pair
# standing in for the saw's cable ($work/ttyA is the feed's end, $work/ttyB the saw's).
work=$(mktemp -d)
socat_pid=""
feed_pid=""
cleanup() {
  [ -n "$feed_pid" ] && kill "$feed_pid" 2>/dev/null || true
  [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_pty_pair() {
  socat pty,raw,echo=0,link="$work/ttyA" pty,raw,echo=0,link="$work/ttyB" &
  socat_pid=$!
  for _ in $(seq 100); do [ -e "$work/ttyA" ] && [ -e "$work/ttyB" ] && break; sleep 0.05; done
}
