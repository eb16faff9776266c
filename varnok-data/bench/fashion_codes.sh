#!/usr/bin/env bash
# Trains varnok on Fashion-MNIST (Debian's dataset-fashion-mnist) with each kind of code word,
# with shrinking corrections and with vote margins, 54,000 training images and 6,000 held out
# by varnok-data split, the best validated pass kept; prints a table of test accuracy and
# training time, then the test accuracy of the passes of binary against spread codes (the test
# set as the validation file, so the curve shows what each pass scores on it). Never run by
# the tests.
#   fashion_codes.sh <varnok-data binary> <varnok binary>
# Environment: DATA (the IDX files, default /usr/share/datasets/fashion-mnist), KEEP (a
# directory to keep the converted files in, converted once; default a temporary one),
# VARNOK_OPTIONS (given to every run before its own options, such as --threads=4), PARTS
# ("table", "curves" or both), SEEDS (the --shuffle seeds of the best settings' rows, default
# "1 2 3"), CURVE_PASSES (60).
set -euo pipefail
data_tool=$(realpath "$1") varnok=$(realpath "$2")
data=${DATA:-/usr/share/datasets/fashion-mnist}
parts=${PARTS:-table curves}
seeds=${SEEDS:-1 2 3}
curve_passes=${CURVE_PASSES:-60}
read -ra extra <<< "${VARNOK_OPTIONS:-}"
source "$(dirname "$(realpath "$0")")/work_dir.sh"

# Per size (14: pooled 2 x 2, 28: whole) and code: train-, held- and test- files and a book.
convert() {
    local size=$1 codes=$2 pool=$(( 28 / $1 ))
    local name=$codes$size
    [[ -s test-$name.pat ]] && return
    "$data_tool" from-idx "$data/train-images-idx3-ubyte.gz" "$data/train-labels-idx1-ubyte.gz" \
        --pool="$pool" --codes="$codes" --output="all-$name.pat" --code-book="$name.codes" 2> /dev/null
    "$data_tool" from-idx "$data/t10k-images-idx3-ubyte.gz" "$data/t10k-labels-idx1-ubyte.gz" \
        --pool="$pool" --codes-of="$name.codes" --output="test-$name.pat"
    "$data_tool" split "all-$name.pat" --holdout=6000 --output="train-$name.pat" \
        --validation-output="held-$name.pat" > /dev/null
    rm "all-$name.pat"
}

# One held-out run: size, code, seed, then varnok's options; a row of the table.
row() {
    local size=$1 codes=$2 seed=$3 name=$2$1
    shift 3
    convert "$size" "$codes"
    local start end
    start=$(now)
    "$varnok" "${extra[@]}" "$@" --code-book="$name.codes" --validation="held-$name.pat" \
        --keep-best --patience=10 --shuffle="$seed" --quiet --save-model=m.model \
        "train-$name.pat" > run.out 2> run.err
    end=$(now)
    "$varnok" --load-model=m.model "${extra[@]}" --score="test-$name.pat" > score.out
    local passes kept accuracy
    passes=$(sed -n 's/^number of passes thru file: //p' run.out)
    kept=$(sed -n 's/^kept the model of pass # \([0-9]*\): validation accuracy \([0-9.]*%\).*/\1 (\2)/p' run.out)
    accuracy=$(sed -n 's/^accuracy: \([0-9.]*%\) .*/\1/p' score.out)
    echo "| $size x $size | $codes | \`$*\` | $seed | $passes | $kept | $(seconds "$start" "$end") s | $accuracy |"
}

table() {
    echo "| images | codes | setting | seed | passes | kept pass (validation) | training time | test accuracy |"
    echo "|---|---|---|---|---|---|---|---|"
    row 14 binary 1 -t31 -a
    row 14 one-hot 1 -t31 -a
    row 14 spread 1 -t31 -a
    row 14 spread 1 -t63 -a
    row 14 binary 1 -t63 -a
    row 14 one-hot 1 -t63 -a
    row 14 binary 1 -t63 -a --shrink=3
    row 14 one-hot 1 -t63 -a --shrink=3
    for seed in $seeds; do row 14 spread "$seed" -t63 -a --shrink=3; done
    row 14 spread 1 -t63 -r1 --shrink=10
    row 14 spread 1 -t31 -a --shrink=3
    row 14 spread 1 -t127 -a --shrink=3
    for seed in $seeds; do row 14 spread "$seed" -t63 -a --shrink=3 --margin=5 --threads=1; done
    row 14 spread 1 -t63 -a --margin=5 --threads=1
    row 14 spread 1 -t63 -a --shrink=3 --margin=3 --threads=1
    row 14 spread 1 -t63 -a --shrink=3 --margin=9 --threads=1
    row 28 spread 1 -t127 -a
    for seed in $seeds; do row 28 spread "$seed" -t127 -a --shrink=3; done
    row 28 spread 1 -t127 -r1 --shrink=10
    row 28 spread 1 -t63 -a --shrink=3
    for seed in $seeds; do row 28 spread "$seed" -t127 -a --shrink=3 --margin=5 --threads=1; done
}

# Test accuracy of the passes of one run per setting, CURVE_PASSES passes: per ten passes the
# mean, and the lowest and highest in brackets.
curves() {
    local settings=("binary|-t63 -a" "spread|-t63 -a" "binary|-t63 -a --shrink=3"
                    "spread|-t63 -a --shrink=3")
    local header="| passes |" rule="|---|" s
    for s in "${settings[@]}"; do header+=" ${s%%|*} \`${s#*|}\` |"; rule+="---|"; done
    echo; echo "$header"; echo "$rule"
    local i=0
    for s in "${settings[@]}"; do
        local codes=${s%%|*} name=${s%%|*}14
        read -ra options <<< "${s#*|}"
        convert 14 "$codes"
        "$varnok" "${options[@]}" "${extra[@]}" --code-book="$name.codes" \
            --validation="test-$name.pat" --shuffle=1 --quiet --max-passes="$curve_passes" \
            "train-$name.pat" > /dev/null 2> "curve$i.err"
        tr '\r' '\n' < "curve$i.err" | sed -n 's/^pass \([0-9]*\):.*, validation \([0-9.]*\)%.*/\1 \2/p' \
            > "curve$i.txt"
        i=$((i + 1))
    done
    for ((from = 1; from <= curve_passes; from += 10)); do
        local to=$((from + 9 < curve_passes ? from + 9 : curve_passes))
        local line="| $from-$to |"
        for ((k = 0; k < i; k++)); do
            line+=" $(awk -v a="$from" -v b="$to" '$1 >= a && $1 <= b {
                    s += $2; n++; if (n == 1 || $2 < lo) lo = $2; if (n == 1 || $2 > hi) hi = $2 }
                END { printf "%.2f%% (%.2f-%.2f)", s / n, lo, hi }' "curve$k.txt") |"
        done
        echo "$line"
    done
}

[[ $parts == *table* ]] && table
[[ $parts == *curves* ]] && curves
exit 0
