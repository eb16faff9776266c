#!/usr/bin/env bash
# A converted data set trains in varnok: IDX images (gzipped) and labels become a training
# file and a remembering file, check finds them clean, varnok learns the training file and
# names every image of the other by its label.
#   trains_in_varnok.sh <varnok-data binary> <varnok binary>
set -uo pipefail
here=$(dirname "$(realpath "$0")")
. "$here/fixtures.sh"
data=$(realpath "$1") varnok=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

quadrant_images 24 | gzip > images.gz
idx_labels $(for ((i = 0; i < 24; i++)); do echo $((i % 4)); done) > labels.idx

fail() { echo "$*"; exit 1; }
"$data" from-idx images.gz labels.idx --pool=2 --count=16 --output=train.pat || fail "from-idx failed"
"$data" from-idx images.gz labels.idx --pool=2 --skip=16 --images-only --labels=test.labels \
    --output=test.pat || fail "from-idx --images-only failed"
[[ $(head -1 train.pat) == "hdr 2 2 2" ]] || fail "header: $(head -1 train.pat)"

"$data" check train.pat > check.out || { cat check.out; fail "check found a fault"; }
grep -qx 'records: 16' check.out || { cat check.out; fail "check counted otherwise"; }
"$data" check test.pat --images-only --rows=2 --columns=2 > check.out ||
    { cat check.out; fail "check --images-only found a fault"; }
grep -qx 'records: 8' check.out || { cat check.out; fail "check counted otherwise"; }

"$varnok" -t3 -a -qtest.pat train.pat > varnok.out 2> varnok.err
code=$?
[[ $code == 0 && ! -s varnok.err ]] || { cat varnok.err; fail "varnok exit code $code"; }
grep -qx 'number of patterns in file: 16' varnok.out || fail "varnok did not read 16 records"
sed -n 's/^\tpattern #[0-9]* is //p' varnok.out > answers
diff -u test.labels answers || fail "varnok's answers differ from the labels"
