#!/usr/bin/env bash
# Runs the built program on one case directory and compares its whole output:
#   run_case.sh <varnok binary> <golden case dir>
# The case holds `args` (one argument a line), its input files, `expected.stdout`,
# `expected.status` and, unless it is empty, `expected.stderr`.
# The example files are there too. Only the seconds of "training completed in N seconds." are masked.
# With UPDATE_GOLDEN=1 the expected files are written instead of compared.
set -uo pipefail
bin=$(realpath "$1") case=$(realpath "$2") here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/../../examples/*.pat "$work"
cp -r "$case"/. "$work"
cd "$work"
args=()
[[ -f args ]] && mapfile -t args < args
"$bin" "${args[@]}" > actual.out 2> actual.err
rc=$?
sed -i -E 's/training completed in -?[0-9]+ seconds\./training completed in N seconds./' actual.out
if [[ ${UPDATE_GOLDEN:-} == 1 ]]; then
    cp actual.out "$case/expected.stdout"
    echo "$rc" > "$case/expected.status"
    if [[ -s actual.err ]]; then cp actual.err "$case/expected.stderr"; else rm -f "$case/expected.stderr"; fi
    exit 0
fi
want_rc=$(cat expected.status)
[[ -f expected.stderr ]] || : > expected.stderr
status=0
diff -u expected.stdout actual.out || status=1
diff -u expected.stderr actual.err || status=1
if [[ $rc != "$want_rc" ]]; then
    echo "exit code $rc, expected $want_rc"
    status=1
fi
exit $status
