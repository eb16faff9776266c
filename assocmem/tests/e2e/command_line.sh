# --help and --version answer on standard output without a terminal; a bad
# --delay is refused before the terminal is touched.
. "$(dirname "$0")/lib.sh"

# run_alone STATUS STDOUT_GOLDEN STDERR ARGS...: the program without a terminal.
run_alone() {
    local status=$1 out=$2 err=$3
    shift 3
    "$bin" "$@" </dev/null >"$work/out" 2>"$work/err"
    local got=$?
    [ $got = "$status" ] || fail "$*: status $got, expected $status"
    [ "$(cat "$work/err")" = "$err" ] || fail "$*: standard error: $(cat "$work/err")"
    if [ -n "$out" ]; then expect_file "$work/out" "$out"; else
        [ ! -s "$work/out" ] || fail "$*: wrote to standard output"; fi
}

run_alone 0 help.txt "" --help
run_alone 0 help.txt "" ignored --delay=5 --help --version
version=$(sed -n 's/^project(classic_nets VERSION \([^ ]*\) .*/\1/p' "$(dirname "$0")/../../../CMakeLists.txt")
"$bin" --version </dev/null >"$work/out" 2>"$work/err" || fail "--version: status $?"
[ "$(cat "$work/out")" = "assocmem (classic-nets) $version" ] || fail "--version: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--version: standard error: $(cat "$work/err")"
run_alone 1 "" "assocmem: --delay needs a whole number of milliseconds from 0 to 60000, not '2s' (see assocmem --help)" --delay=2s
run_alone 1 "" "assocmem: --delay needs a value (see assocmem --help)" --delay
run_alone 1 "" "assocmem: --plot needs a file name (see assocmem --help)" --plot
run_alone 1 "" "assocmem: needs a terminal for its input and output" --delay=10 other words
if [ -w /dev/full ]; then
    "$bin" --help >/dev/full 2>/dev/null && fail "--help into a full device: status 0"
fi
exit 0
