# Watching recall: from a learned pair with cells of A and B wrong, a run shows B
# put right after its first half-iteration and A after its second, each frame
# standing long enough to be seen; with --delay=0 it ends on the same screen.
# Keys typed during a run act after it; a signal during a run acts at once.
. "$(dirname "$0")/lib.sh"

# The pair of edit_run, learned; then one cell of A cleared and one of B moved.
noisy_pair() {
    to_menu
    keys 5
    wait_for "Vector A"
    keys Right Right + Down + Down + Left + b + Up + Right Right + 1
    keys - Left + a Right Right -
}

start_app
noisy_pair
watch_run 4 run_start run_b_recalled run_a_recalled run_end
echo "run took ${run_ms} ms"
[ "$run_ms" -ge 500 ] || fail "the run took $run_ms ms: four frames of 125 ms take at least 500"
[ "$run_ms" -le 3000 ] || fail "the run took $run_ms ms, not about half a second"
keys Escape
wait_for "Enter your choice:"
keys 6
expect_exit 0

app_args=--delay=0 restart_app
noisy_pair
expect_screen run_start
keys 4
expect_screen run_end
keys Escape
wait_for "Enter your choice:"
keys 6
expect_exit 0

restart_app
noisy_pair
expect_screen run_start
keys 4 Right  # the Right waits for the run to end
expect_screen run_end_moved
keys Escape
wait_for "Enter your choice:"
keys 6
expect_exit 0

app_args=--delay=20000 restart_app
noisy_pair
expect_screen run_start
keys 4
expect_screen run_b_recalled
start=${EPOCHREALTIME/./}
kill -s TERM "$(app_pid)"
expect_exit 143
expect_restored
waited_ms=$(((${EPOCHREALTIME/./} - start) / 1000))
[ $waited_ms -lt 10000 ] || fail "SIGTERM took $waited_ms ms to act during a frame of 20 s"
