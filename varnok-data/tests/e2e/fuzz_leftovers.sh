#!/usr/bin/env bash
# What a fuzz run ended without its exit handlers leaves (killed, as when it runs out of
# memory) is in its TMPDIR, where scripts/fuzz-run finds it and fails.
#   fuzz_leftovers.sh <split fuzz target> <seed dir> <scripts/fuzz-run>
set -uo pipefail
target=$1 seeds=$2 fuzz_run=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-leftovers-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
# Killed midway, the target leaves its directory in the TMPDIR it was given. New inputs go
# to a corpus of this test's own, never among the seeds.
mkdir "$work/tmp" "$work/corpus"
TMPDIR=$work/tmp timeout -s KILL 3 "$target" -max_total_time=60 "$work/corpus" "$seeds" \
    > /dev/null 2>&1
left=$(ls -A "$work/tmp")
[[ $left == varnok_data_split_fuzz_* ]] || { echo "FAIL: left in TMPDIR: '$left'"; status=1; }
rm -rf "${work:?}"/*
# fuzz-run fails a target that leaves anything in its temporary directory, even one that
# exits cleanly.
cat > "$work/leaves" <<'SCRIPT'
#!/usr/bin/env bash
mkdir "$TMPDIR/left-behind"
SCRIPT
chmod +x "$work/leaves"
mkdir "$work/seeds"
TMPDIR=$work "$fuzz_run" "$work/leaves" "$work/seeds" 1 2> "$work/err"
rc=$?
[[ $rc != 0 ]] || { echo "FAIL: fuzz-run passed a target that left a directory"; status=1; }
grep -q "left in its temporary directory: left-behind" "$work/err" ||
    { echo "FAIL: fuzz-run said: $(cat "$work/err")"; status=1; }
exit $status
