#!/usr/bin/env bash
# Replays one recorded dialogue: run_dialogue.sh <drell binary> <case dir>
# The case holds `stdin` (or `stdin_from`: a path to read instead, "closed" for no
# standard input at all), optionally `args` (the arguments, one a line), the expected
# `expected.stdout`, `expected.status` and `expected.stderr` (empty when absent).
# Any difference fails the test. With UPDATE_GOLDEN=1 the expected files are written instead.
set -u
bin=$1 case=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=()
[ -f "$case/args" ] && mapfile -t args <"$case/args"

if [ -f "$case/stdin_from" ]; then
    source_path=$(cat "$case/stdin_from")
    if [ "$source_path" = closed ]; then
        "$bin" "${args[@]}" <&- >"$work/stdout" 2>"$work/stderr"
    else
        "$bin" "${args[@]}" <"$source_path" >"$work/stdout" 2>"$work/stderr"
    fi
else
    timeout 60 "$bin" "${args[@]}" <"$case/stdin" >"$work/stdout" 2>"$work/stderr"
fi
status=$?

if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$work/stdout" "$case/expected.stdout"
    echo "$status" >"$case/expected.status"
    if [ -s "$work/stderr" ]; then cp "$work/stderr" "$case/expected.stderr"; else rm -f "$case/expected.stderr"; fi
    exit 0
fi

if [ ! -f "$case/expected.status" ]; then
    echo "$case/expected.status is missing"
    exit 1
fi
expected_status=$(cat "$case/expected.status")
if [ -f "$case/expected.stderr" ]; then
    cp "$case/expected.stderr" "$work/expected_stderr"
else
    : >"$work/expected_stderr"
fi

failed=0
if ! cmp -s "$case/expected.stdout" "$work/stdout"; then
    echo "standard output differs:"
    diff <(cat -A "$case/expected.stdout") <(cat -A "$work/stdout") | head -40
    failed=1
fi
if ! cmp -s "$work/expected_stderr" "$work/stderr"; then
    echo "standard error differs:"
    diff <(cat -A "$work/expected_stderr") <(cat -A "$work/stderr")
    failed=1
fi
if [ "$status" != "$expected_status" ]; then
    echo "exit status $status, expected $expected_status"
    failed=1
fi
exit $failed
