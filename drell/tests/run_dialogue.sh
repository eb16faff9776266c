#!/usr/bin/env bash
# Replays one recorded dialogue: tests/run_dialogue.sh <drell binary> <case dir>
# The case holds `input` (or `stdin_from`: a path to read instead, "closed" for
# no standard input at all), the expected `stdout`, and optionally `stderr`
# (empty when absent) and `status` (1 when absent). Any difference fails the test.
set -u
bin=$1 case=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -f "$case/stdin_from" ]; then
    source_path=$(cat "$case/stdin_from")
    if [ "$source_path" = closed ]; then
        "$bin" <&- >"$work/stdout" 2>"$work/stderr"
    else
        "$bin" <"$source_path" >"$work/stdout" 2>"$work/stderr"
    fi
else
    timeout 60 "$bin" <"$case/input" >"$work/stdout" 2>"$work/stderr"
fi
status=$?

expected_status=1
[ -f "$case/status" ] && expected_status=$(cat "$case/status")
[ -f "$case/stderr" ] && cp "$case/stderr" "$work/expected_stderr" || : >"$work/expected_stderr"

failed=0
if ! cmp -s "$case/stdout" "$work/stdout"; then
    echo "standard output differs:"; diff <(cat -A "$case/stdout") <(cat -A "$work/stdout") | head -40
    failed=1
fi
if ! cmp -s "$work/expected_stderr" "$work/stderr"; then
    echo "standard error differs:"; diff <(cat -A "$work/expected_stderr") <(cat -A "$work/stderr")
    failed=1
fi
if [ "$status" != "$expected_status" ]; then
    echo "exit status $status, expected $expected_status"
    failed=1
fi
exit $failed
