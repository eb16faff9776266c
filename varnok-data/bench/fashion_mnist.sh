#!/usr/bin/env bash
# Trains varnok on Fashion-MNIST (Debian's dataset-fashion-mnist) for a few settings and prints
# a table of test accuracy and training time; with liblinear-tools installed, a linear
# classifier on the same split as a reference. Then the held-out runs: the 60,000 training
# images split 54,000 / 6,000, the best validated pass kept, on a few shuffle seeds, with the
# best test accuracy of any pass of the same run, the gain of --known-codes and the cost of
# validation. Never run by the tests.
#   fashion_mnist.sh <varnok-data binary> <varnok binary>
# Environment: DATA (the IDX files, default /usr/share/datasets/fashion-mnist), PASSES (the
# pass limit, default 100), SIZES (training set sizes, default "10000 60000"), SEEDS (the
# --shuffle seeds of the held-out runs, default "1 2 3"), HELD (more options of the held-out
# runs, such as --known-codes; default none), PARTS ("table", "holdout" or both,
# the default), KEEP (a directory to keep the files in; default a temporary one, removed at
# the end).
set -euo pipefail
data_tool=$(realpath "$1") varnok=$(realpath "$2")
data=${DATA:-/usr/share/datasets/fashion-mnist}
passes=${PASSES:-100}
sizes=${SIZES:-10000 60000}
seeds=${SEEDS:-1 2 3}
parts=${PARTS:-table holdout}
# TLUs per committee and correction method of each run, and a pass limit of its own.
settings=("-t7 -a" "-t31 -a" "-t15 -f0.5" "-t15 -r1" "-t31 -a --max-passes=300")

source "$(dirname "$(realpath "$0")")/work_dir.sh"

# The test set whole, the training sets from the start of the training file; 14 x 14.
"$data_tool" from-idx "$data/t10k-images-idx3-ubyte.gz" "$data/t10k-labels-idx1-ubyte.gz" \
    --pool=2 --output=test.pat
"$data_tool" check test.pat > check.out || { cat check.out; exit 1; }
[[ $parts == *holdout* && " $sizes " != *" 60000 "* ]] && sizes="$sizes 60000"
for n in $sizes; do
    "$data_tool" from-idx "$data/train-images-idx3-ubyte.gz" "$data/train-labels-idx1-ubyte.gz" \
        --pool=2 --count="$n" --output="train$n.pat"
    "$data_tool" check "train$n.pat" > check.out || { cat check.out; exit 1; }
done

table() {
echo "| training images | setting | passes | training time | test accuracy |"
echo "|---|---|---|---|---|"
for n in $sizes; do
    for s in "${settings[@]}"; do
        read -ra options <<< "$s"
        [[ $s == *--max-passes* ]] || options+=(--max-passes="$passes")
        start=$(now)
        "$varnok" "${options[@]}" --quiet --save-model=m.model "train$n.pat" > train.out \
            2> train.err
        end=$(now)
        done_passes=$(sed -n 's/^number of passes thru file: //p' train.out)
        "$varnok" --load-model=m.model --score=test.pat > score.out
        accuracy=$(sed -n 's/^accuracy: \([0-9.]*%\) .*/\1/p' score.out)
        echo "| $n | \`${s% --max-passes=*}\` | $done_passes | $(seconds "$start" "$end") s | $accuracy |"
    done
done

# A linear classifier on the same images, values scaled to 0-1.
train=$(command -v liblinear-train || command -v train || true)
predict=$(command -v liblinear-predict || command -v predict || true)
if [[ -n $train && -n $predict ]]; then
    to_libsvm() {  # pattern file -> libsvm lines
        awk 'NR == 1 { per = $3 * $4; next }
             { for (i = 1; i <= NF; i++) {
                   if (k < per) { if ($i != 0) line = line " " k + 1 ":" $i / 255; k++ }
                   else { print $i line; line = ""; k = 0 } } }' "$1"
    }
    to_libsvm test.pat > test.svm
    for n in $sizes; do
        to_libsvm "train$n.pat" > "train$n.svm"
        start=$(now)
        "$train" -q -s 2 "train$n.svm" linear.model > /dev/null
        end=$(now)
        accuracy=$("$predict" test.svm linear.model linear.out | sed -n 's/^Accuracy = \([0-9.]*%\).*/\1/p')
        echo "| $n | liblinear \`-s 2\` (linear SVM) | - | $(seconds "$start" "$end") s | $accuracy |"
    done
fi
}

# The accuracy figure of a score output, and its count of answers that are no code.
accuracy_of() { sed -n 's/^accuracy: \([0-9.]*%\) .*/\1/p' "$1"; }
foreign_of() { sed -n 's/^answers that are no code of the file: //p' "$1"; }

holdout() {
"$data_tool" split train60000.pat --holdout=6000 --seed=1 --output=train54000.pat \
    --validation-output=val6000.pat > split.out
echo
echo "| seed | passes | kept pass (validation) | training time | the same passes without validation | test accuracy | best pass on test | with \`--known-codes\` | answers that are no code |"
echo "|---|---|---|---|---|---|---|---|---|"
for seed in $seeds; do
    held=(-t31 -a --shuffle="$seed" --quiet ${HELD:-})
    start=$(now)
    "$varnok" "${held[@]}" --validation=val6000.pat --keep-best --patience=20 \
        --save-model=best.model train54000.pat > held.out 2> held.err
    end=$(now)
    done_passes=$(sed -n 's/^number of passes thru file: //p' held.out)
    kept=$(sed -n 's/^kept the model of pass # \([0-9]*\): validation accuracy \([0-9.]*%\).*/\1 (\2)/p' held.out)
    # The same passes without validation, for its cost, and with the test set as the
    # validation file, for the test accuracy of every pass of the run.
    start_plain=$(now)
    "$varnok" "${held[@]}" --max-passes="$done_passes" train54000.pat > plain.out 2> plain.err
    end_plain=$(now)
    "$varnok" "${held[@]}" --max-passes="$done_passes" --validation=test.pat train54000.pat \
        > curve.out 2> curve.err
    best_test=$(sed -n 's/.*, validation \([0-9.]*\)%, .*/\1/p' curve.err | sort -g | tail -n 1)
    "$varnok" --load-model=best.model --score=test.pat > score.out
    "$varnok" --load-model=best.model --score=test.pat --known-codes > known.out
    echo "| $seed | $done_passes | $kept | $(seconds "$start" "$end") s | $(seconds "$start_plain" "$end_plain") s | $(accuracy_of score.out) | $best_test% | $(accuracy_of known.out) | $(foreign_of score.out), with it $(foreign_of known.out) |"
done
}

[[ $parts == *table* ]] && table
[[ $parts == *holdout* ]] && holdout
exit 0
