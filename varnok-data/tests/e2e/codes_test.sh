#!/usr/bin/env bash
# Each --codes choice on the same four records read from IDX, CSV and libsvm: the pattern
# file and the code book byte for byte, the summary line, check finds the file clean, and
# without a code option the file of before and no book. With varnok given, it trains on the
# spread file's 15 committees. A part of the data converted with --codes-of keeps the whole's
# words.
#   codes_test.sh <varnok-data binary> [<varnok binary>]
set -uo pipefail
here=$(dirname "$(realpath "$0")")
. "$here/fixtures.sh"
data=$(realpath "$1") varnok=${2:+$(realpath "$2")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Four 2 x 2 images labelled 3, 0, 7, 3: the classes 0, 3, 7 take words 0, 1, 2.
idx_images 4 2 2 > i.idx
idx_labels 3 0 7 3 > l.idx
printf '3,0,1,2,3\n0,7,8,9,10\n7,14,15,16,17\n3,21,22,23,24\n' > r.csv
printf '3 2:1 3:2 4:3\n0 1:7 2:8 3:9 4:10\n7 1:14 2:15 3:16 4:17\n3 1:21 2:22 3:23 4:24\n' > r.svm
# records B A B C D: the header of B committees, then the records with codes A to D.
records() { printf 'hdr %s 2 2\n0 1\n2 3\n%s\n7 8\n9 10\n%s\n14 15\n16 17\n%s\n21 22\n23 24\n%s\n' "$@"; }
# book B W0 W3 W7: the book of B committees, labels 0, 3 and 7 with those words.
book() { printf 'varnok-code-book 1\ncommittees %s\n0 %s\n3 %s\n7 %s\n' "$@"; }

status=0
fail() { echo "$*"; status=1; }
inputs=("from-idx i.idx l.idx" "from-csv r.csv --rows=2 --columns=2"
        "from-libsvm r.svm --rows=2 --columns=2")
# choice | the header's committees and the records' codes | the book's committees and words | summary
cases=(
"binary  | 3 3 0 7 3             | 3 0 3 7         | 3 classes, binary codes of 3 committees, at least 1 bit apart"
"one-hot | 3 2 1 4 2             | 3 1 2 4         | 3 classes, one-hot codes of 3 committees, at least 2 bits apart"
"spread  | 15 1023 0 32736 1023  | 15 0 1023 32736 | 3 classes, spread codes of 15 committees, at least 10 bits apart"
)
field() { local f; IFS='|' read -ra f <<< "$1"; f="${f[$2]}"; f="${f#"${f%%[! ]*}"}"; printf '%s' "${f%"${f##*[! ]}"}"; }
for input in "${inputs[@]}"; do
    for c in "${cases[@]}"; do
        choice=$(field "$c" 0) summary=$(field "$c" 3)
        # shellcheck disable=SC2046
        want_pattern=$(records $(field "$c" 1)) want_book=$(book $(field "$c" 2))
        rm -f o.pat o.codes
        # shellcheck disable=SC2086
        "$data" $input --codes="$choice" --output=o.pat > out 2> err
        code=$?
        what="$input --codes=$choice"
        [[ $code == 0 ]] || fail "$what: exit code $code: $(cat err)"
        [[ ! -s out ]] || fail "$what: standard output: $(cat out)"
        [[ $(cat err) == "varnok-data: o.codes: $summary" ]] || fail "$what: standard error: $(cat err)"
        [[ $(cat o.pat) == "$want_pattern" ]] || fail "$what: pattern file:"$'\n'"$(cat o.pat)"
        [[ $(cat o.codes) == "$want_book" ]] || fail "$what: book:"$'\n'"$(cat o.codes)"
        [[ $(tail -c 1 o.pat | od -An -c) == *'\n' && $(tail -c 1 o.codes | od -An -c) == *'\n' ]] ||
            fail "$what: a file without its last line end"
        "$data" check o.pat > check.out || fail "$what: check: $(cat check.out)"
    done
    # No code option: the bytes of before, and no book.
    rm -f o.pat o.codes
    # shellcheck disable=SC2086
    "$data" $input --output=o.pat 2> err || fail "$input: exit code $?"
    [[ ! -s err && ! -e o.codes ]] || fail "$input without --codes: $(cat err; ls)"
    [[ $(cat o.pat) == "$(records 3 3 0 7 3)" ]] || fail "$input without --codes: $(cat o.pat)"
done

# The book named, the pattern file to standard output, the names in the book.
printf 'T-shirt/top\nTrouser\nPullover\nDress\nCoat\nSandal\nShirt\nSneaker\n' > names
"$data" from-idx i.idx l.idx --codes=one-hot --code-book=named.book --class-names=names > out 2> err ||
    fail "--code-book to standard output: $(cat err)"
[[ $(cat out) == "$(records 3 2 1 4 2)" ]] || fail "--code-book: standard output: $(cat out)"
[[ $(cat named.book) == "$(printf 'varnok-code-book 1\ncommittees 3\n0 1 T-shirt/top\n3 2 Dress\n7 4 Sneaker')" ]] ||
    fail "--class-names: book: $(cat named.book)"

# A part of the data (labels 7 and 3) takes the words of the whole's book, not words of its own.
"$data" from-idx i.idx l.idx --codes=spread --output=all.pat 2> /dev/null
"$data" from-idx i.idx l.idx --skip=2 --codes-of=all.codes --output=part.pat 2> err ||
    fail "--codes-of: $(cat err)"
[[ ! -s err && ! -e part.codes ]] || fail "--codes-of: $(cat err; ls)"
[[ $(cat part.pat) == "$(printf 'hdr 15 2 2\n14 15\n16 17\n32736\n21 22\n23 24\n1023')" ]] ||
    fail "--codes-of: pattern file: $(cat part.pat)"

if [[ -n $varnok ]]; then
    "$data" from-idx i.idx l.idx --codes=spread --output=s.pat 2> /dev/null
    "$varnok" -t3 -a --max-passes=3 --quiet s.pat > varnok.out 2> varnok.err ||
        fail "varnok on the spread file: $(cat varnok.err)"
    grep -qx 'number of patterns in file: 4' varnok.out || fail "varnok: $(cat varnok.out)"
fi
exit $status
