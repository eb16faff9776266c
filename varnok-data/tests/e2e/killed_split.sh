#!/usr/bin/env bash
# split killed at each call that changes a directory (a rename, an unlink, a link): the two
# files are then the old pair, the new pair or a pair with a file missing, which the next
# step names; never a new file beside an old one. Each rename, and the removal of the old
# held-out file, is followed by a sync of the directory, in split and in varnok's saves.
#   killed_split.sh <varnok-data binary> <file calls shim> [<varnok binary>]
set -uo pipefail
data=$1 shim=$(realpath "$2") varnok=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/killed-split-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# The shim comes before a sanitizer's runtime in the list of libraries.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

{
    echo "hdr 2 1 1"
    for i in $(seq 1 30); do echo "$i"; echo $((i % 3 + 1)); done
} > in.pat
split_into() { "$data" split in.pat --holdout=25% --seed="$1" --output="$2" --validation-output="$3"; }
split_into 1 old.t old.v > /dev/null || fail "the first split"
split_into 2 new.t new.v > /dev/null || fail "the second split"
cmp -s old.v new.v && fail "two seeds held out the same records"

# old, new, missing or other
state() {
    if [[ ! -e $1 ]]; then echo missing
    elif cmp -s "$1" "old.${1%.pat}"; then echo old
    elif cmp -s "$1" "new.${1%.pat}"; then echo new
    else echo other; fi
}
for n in $(seq 1 40); do
    cp old.t t.pat && cp old.v v.pat
    FILE_CALLS_KILL_AT=$n LD_PRELOAD=$shim split_into 2 t.pat v.pat > /dev/null 2>&1
    rc=$?
    pair="$(state t.pat).$(state v.pat)"
    case $pair in
        old.old | new.new | *missing*) ;;
        *) fail "killed at change $n (exit $rc): training file $(state t.pat), held-out file $(state v.pat)" ;;
    esac
    if [[ $pair == *.missing && -n $varnok ]]; then
        err=$("$varnok" -t1 -a --max-passes=1 --validation=v.pat t.pat 2>&1 > /dev/null)
        [[ $err == *"Aborting: can't open validation file!"* ]] ||
            fail "killed at change $n: varnok said '$err' of the missing held-out file"
    fi
    # The run that outlives every change it makes leaves the new pair.
    if [[ $rc != 137 ]]; then
        [[ $rc == 0 && $pair == new.new ]] || fail "the whole run: exit $rc, $pair"
        break
    fi
done
[[ $rc != 137 ]] || fail "still killed after 40 changes"

# Every rename, and the removal of a file replaced, has its directory synced before the
# next change of a directory or the end.
synced_after_change() {
    awk '/^(rename|unlink [^ ]*(t|v)\.pat$)/ { due = $0; next }
         /^(rename|unlink|link)/ { if (due) { print "no directory sync after: " due; bad = 1 }; due = "" }
         /^fsync dir/ { due = "" }
         END { if (due) { print "no directory sync after: " due; bad = 1 }; exit bad }' "$1"
}
cp old.t t.pat && cp old.v v.pat
rm -f calls.log
FILE_CALLS_LOG=calls.log LD_PRELOAD=$shim split_into 2 t.pat v.pat > /dev/null ||
    fail "split under the shim"
grep -q '^rename' calls.log || fail "split made no rename: $(cat calls.log)"
synced_after_change calls.log || fail "split: $(synced_after_change calls.log)"
if [[ -n $varnok ]]; then
    rm -f calls.log
    FILE_CALLS_LOG=calls.log LD_PRELOAD=$shim "$varnok" -t1 -a --max-passes=2 --save-model=m.model t.pat \
        > /dev/null || fail "varnok under the shim"
    grep -q '^rename.* m.model$' calls.log || fail "varnok renamed no model: $(cat calls.log)"
    synced_after_change calls.log || fail "varnok: $(synced_after_change calls.log)"
fi
exit $status
