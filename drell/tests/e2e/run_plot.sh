#!/usr/bin/env bash
# drell --plot with a dialogue on standard input: run_plot.sh <drell> <picture_query> <case dir>
# The dialogue is byte for byte the one without --plot; the picture is well-formed, shows
# 49 links and a point for each iteration, and equals the case's expected.svg (with
# UPDATE_GOLDEN=1 written instead). A picture that cannot be written is told once.
set -u
bin=$(realpath "$1") query=$(realpath "$2") case=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

"$bin" <"$case/stdin" >plain.out 2>plain.err
plain_status=$?
"$bin" --plot=plot.svg <"$case/stdin" >plot.out 2>plot.err
status=$?
[ $status = $plain_status ] || fail "exit status $status with --plot, $plain_status without"
cmp plain.out plot.out || { diff plain.out plot.out | head -20; fail "the dialogue changed"; }
cmp plain.err plot.err || fail "standard error changed: $(cat plot.err)"
ls -A | grep -q '^\.plot\.svg\|plot\.svg\.' && fail "a temporary file was left: $(ls -A)"

"$query" plot.svg "//s:line[@class='link']/@stroke" >links || fail "the picture is not XML"
[ "$(head -1 links)" = 49 ] || fail "$(head -1 links) links, not 49"
# 7 iterations: the Wolf presented at 1, 4, 7, Grandma at 2, 5, the Woodcutter at 3, 6.
"$query" plot.svg "//s:g[@class='curve']/s:polyline/@points" >curves
points=$(tail -n +2 curves | awk '{ printf "%s%d", sep, NF; sep = " " }')
[ "$points" = "3 2 2 2" ] || fail "points per curve: $points, not 3 2 2 2 (and 2 for the limit)"
"$query" plot.svg "//s:g[@class='node']/s:text" >outputs
[ "$(head -1 outputs)" = 17 ] || fail "$(head -1 outputs) unit outputs shown, not 17"

if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    cp plot.svg "$case/expected.svg"
else
    cmp plot.svg "$case/expected.svg" || fail "the picture differs from expected.svg"
fi

# Into a directory that is not there: told once, after two Learns, and the dialogue the same.
printf 'L\n\nL\n\nQ\n' >twice
"$bin" <twice >plain.out 2>/dev/null
"$bin" --plot "no such dir/plot.svg" <twice >plot.out 2>plot.err
[ $? = 1 ] || fail "exit status $? into a missing directory"
cmp plain.out plot.out || fail "the dialogue changed when the picture could not be written"
expected="drell: cannot write picture no such dir/plot.svg: No such file or directory"
[ "$(cat plot.err)" = "$expected" ] || fail "standard error: $(cat plot.err)"

"$bin" --plot </dev/null >plot.out 2>plot.err
[ $? = 1 ] || fail "--plot without a file: status $?"
[ "$(cat plot.err)" = "drell: --plot needs a file name (see drell --help)" ] ||
    fail "--plot without a file: $(cat plot.err)"
[ ! -s plot.out ] || fail "--plot without a file wrote: $(cat plot.out)"
exit 0
