#!/usr/bin/env bash
# Times varnok against liblinear (`-s 2`, the primal L2-loss linear SVM, as sklearn's LinearSVC
# with dual=False) on the same 60,000 Fashion-MNIST training images at 28 x 28, in 15
# committees (`--codes=spread`), the two in alternation; prints each run, then the medians and
# their ratio, with the load average. Never run by the tests.
#   linear_peer.sh <varnok-data binary> <varnok binary>
# Environment: DATA (the IDX files, default /usr/share/datasets/fashion-mnist), ROUNDS
# (alternating rounds, default 3), OPTIONS (varnok's, default "-t127 -a --max-passes=60"),
# PIN (a taskset core list both run on, default none), KEEP (a directory to keep the files in;
# default a temporary one, removed at the end).
set -euo pipefail
data_tool=$(realpath "$1") varnok=$(realpath "$2")
data=${DATA:-/usr/share/datasets/fashion-mnist}
rounds=${ROUNDS:-3}
read -ra options <<< "${OPTIONS:--t127 -a --max-passes=60}"
train=$(command -v liblinear-train || true)
[[ -n $train ]] || { echo "no liblinear-train: apt-get install liblinear-tools" >&2; exit 1; }
pin=()
[[ -n ${PIN:-} ]] && pin=(taskset -c "$PIN")
source "$(dirname "$(realpath "$0")")/work_dir.sh"

"$data_tool" from-idx "$data/train-images-idx3-ubyte.gz" "$data/train-labels-idx1-ubyte.gz" \
    --codes=spread --output=train.pat 2> /dev/null
# The same images for liblinear, values scaled to 0-1, labelled by their class; the pattern
# file's codes are the classes' code words, so the labels come from the IDX file itself.
gzip -dc "$data/train-labels-idx1-ubyte.gz" | od -An -v -tu1 -w1 -j8 | tr -d ' ' > labels.txt
awk -v labels=labels.txt 'NR == 1 { per = $3 * $4; next }
     { for (i = 1; i <= NF; i++) {
           if (k < per) { if ($i != 0) line = line " " k + 1 ":" $i / 255; k++ }
           else { getline label < labels; print label line; line = ""; k = 0 } } }' \
    train.pat > train.svm

# Wall and CPU seconds of a command, its output thrown away.
timed() {
    /usr/bin/time -f "%e %U %S" -o time.out "${pin[@]}" "$@" > /dev/null 2>&1
    awk '{ printf "%.2f %.2f", $1, $2 + $3 }' time.out
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "varnok ${options[*]} against liblinear-train -s 2, 60,000 images of 28 x 28, 15 committees"
echo "| round | varnok wall | varnok CPU | liblinear wall | liblinear CPU | load average |"
echo "|---|---|---|---|---|---|"
: > varnok.times
: > linear.times
for ((r = 1; r <= rounds; r++)); do
    read -r vw vc <<< "$(timed "$varnok" "${options[@]}" --quiet train.pat)"
    read -r lw lc <<< "$(timed "$train" -q -s 2 train.svm linear.model)"
    echo "$vw" >> varnok.times
    echo "$lw" >> linear.times
    echo "| $r | $vw s | $vc s | $lw s | $lc s | $(cut -d' ' -f1-3 /proc/loadavg) |"
done
v=$(median < varnok.times) l=$(median < linear.times)
echo "medians: varnok $v s, liblinear $l s, varnok in $(awk -v v="$v" -v l="$l" 'BEGIN { printf "%.2f", v / l }') of liblinear's time"
