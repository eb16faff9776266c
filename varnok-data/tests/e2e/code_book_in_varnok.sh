#!/usr/bin/env bash
# A code book from varnok-data in varnok: spread codes and class names written with the
# training set, the test set given the same words; varnok trains with --code-book, answers
# in the book's labels and names, keeps the book in its model and answers alike without the
# book file, and refuses a record whose code the book does not hold.
#   code_book_in_varnok.sh <varnok-data binary> <varnok binary>
set -uo pipefail
here=$(dirname "$(realpath "$0")")
. "$here/fixtures.sh"
data=$(realpath "$1") varnok=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
fail() { echo "$*"; status=1; }

quadrant_images 24 > images.idx
idx_labels $(for ((i = 0; i < 24; i++)); do echo $((i % 4)); done) > labels.idx
printf '%s\n' 'Top left' 'Top right' 'Bottom left' 'Bottom right' > names.txt
names=('Top left' 'Top right' 'Bottom left' 'Bottom right')

"$data" from-idx images.idx labels.idx --pool=2 --count=16 --codes=spread --class-names=names.txt \
    --output=train.pat 2> /dev/null || { echo "from-idx --codes=spread failed"; exit 1; }
"$data" from-idx images.idx labels.idx --pool=2 --skip=16 --codes-of=train.codes --output=test.pat ||
    { echo "from-idx --codes-of failed"; exit 1; }
"$data" from-idx images.idx labels.idx --pool=2 --skip=16 --images-only --labels=test.labels \
    --output=remember.pat || { echo "from-idx --images-only failed"; exit 1; }

# The answers of a run: its recognition lines and its score, from the phases on.
answers() { sed -n '/^Now in the Recognition Phase:/,$p' "$1"; }

"$varnok" -t3 -a --code-book=train.codes -qremember.pat --predictions=p.txt --score=test.pat \
    --confusion=c.svg --save-model=m.model train.pat > trained.out 2> trained.err
rc=$?
[[ $rc == 0 && ! -s trained.err ]] || fail "training with the book: exit code $rc: $(cat trained.err)"
# Each image by its label and name; the predictions by label, as varnok-data lists them.
expected=$(n=0; while read -r label; do n=$((n + 1)); printf '\tpattern #%d is %d (%s)\n' "$n" "$label" "${names[label]}"; done < test.labels)
[[ $(grep $'^\tpattern #' trained.out) == "$expected" ]] ||
    fail "recognition lines: $(grep $'^\tpattern #' trained.out)"
diff -u test.labels p.txt || fail "the predictions are not the labels"
grep -qx 'accuracy: 100.00% (8/8)' trained.out || fail "score: $(answers trained.out)"
grep -qx "confusion matrix (rows: the file's labels; columns: the answers):" trained.out ||
    fail "the matrix is not headed by labels"
grep -qx 'label        Top left Top right Bottom left Bottom right  recall' trained.out ||
    fail "the matrix's columns: $(grep -A1 '^confusion' trained.out)"
grep -q '>Bottom right<' c.svg && grep -q 'the file[^<]*s label' c.svg ||
    fail "the confusion picture does not name the labels"
[[ $(head -1 m.model) == 'varnok-model 3' ]] || fail "model file: $(head -1 m.model)"

# The saved model holds the book: without the file its answers are the same.
mv train.codes kept.codes
"$varnok" --load-model=m.model -qremember.pat --predictions=p2.txt --score=test.pat > loaded.out 2> loaded.err
rc=$?
[[ $rc == 0 && ! -s loaded.err ]] || fail "the loaded model: exit code $rc: $(cat loaded.err)"
diff -u <(answers trained.out) <(answers loaded.out) || fail "the loaded model answers otherwise"
diff -u p.txt p2.txt || fail "the loaded model predicts otherwise"
# Given again, its own book is taken (another is refused: see varnok's bad_input.sh).
"$varnok" --load-model=m.model --code-book=kept.codes --score=test.pat > again.out 2>&1 ||
    fail "the model's own book refused: $(cat again.out)"

# A record whose code is no word of the book: its number and code named, nothing trained.
awk 'NR == 10 { $0 = "1" } { print }' train.pat > wrong.pat
grep -qx '1' kept.codes && fail "the test needs code 1 outside the book"
"$varnok" -t3 -a --code-book=kept.codes --save-model=w.model wrong.pat > wrong.out 2> wrong.err
rc=$?
[[ $rc == 1 ]] || fail "a record outside the book: exit code $rc"
[[ $(cat wrong.err) == 'Aborting: pattern file record 3 has code 1, which is no word of code book kept.codes!' ]] ||
    fail "a record outside the book: $(cat wrong.err)"
[[ ! -e w.model ]] || fail "a model was saved for a refused file"
exit $status
