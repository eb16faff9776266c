#!/usr/bin/env bash
# Bad inputs, one table row each: what the program is given, its exit code and exact standard
# error; standard output stays empty and no file is left beside the inputs.
#   bad_input_test.sh <varnok-data binary> <case>     runs one case
#   bad_input_test.sh --list                          names every case
set -uo pipefail
here=$(dirname "$(realpath "$0")")
. "$here/fixtures.sh"

idx_pair() { idx_images 3 2 2 > i.idx; idx_labels 1 5 2 > l.idx; }
big_gzip() { idx_images 40 8 8 > i.idx; gzip -1 i.idx; idx_labels 1 > l.idx; }
# overwrite FILE OFFSET TEXT
overwrite() { printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# 40 blank images of 8 x 8 (about 5 kB converted), all labelled 1.
idx_forty() {
    { printf '\x00\x00\x08\x03'; be32 40; be32 8; be32 8; head -c 2560 /dev/zero; } > i.idx
    idx_labels $(printf '1 %.0s' {1..40}) > l.idx
}
# A file system of one 4 KiB page on small/, for the one command run: root only, in a mount
# namespace of its own, so nothing of the machine's is touched; what the run leaves on it is
# named on standard error.
small_fs_here() {
    [[ $(id -u) == 0 ]] && command -v unshare > /dev/null ||
        { echo "skipped: a small file system needs root and unshare"; exit 77; }
    mkdir small
    unshare -m --propagation private mount -t tmpfs -o size=4k tmpfs small 2> /dev/null ||
        { echo "skipped: no tmpfs could be mounted"; exit 77; }
}
on_small_fs() {
    unshare -m --propagation private bash -c '
        mount -t tmpfs -o size=4k tmpfs small || exit 99
        "$@"
        rc=$?
        left=$(ls -A small)
        [[ -z $left ]] || echo "left on the small file system: $left" >&2
        exit $rc' _ "$@"
}
csv() { printf '1,0,0,0,0\n2,0,0,0\n3,0,x,0,0\n' > f.csv; }
split_three() { printf 'hdr 2 1 1\n1 0\n2 1\n3 1\n' > t.pat; }

# name | setup | arguments | exit code | standard error
cases=(
"idx_wrong_magic    | printf 'P5\n2 2\n255\n' > i.idx; idx_labels 1 > l.idx | from-idx i.idx l.idx --output=o.pat | 1 | varnok-data: i.idx: not an IDX file: magic number 0x50350a32"
"idx_not_bytes      | { printf '\x00\x00\x0d\x03'; be32 1; be32 1; be32 1; printf 'abcd'; } > i.idx; idx_labels 1 > l.idx | from-idx i.idx l.idx --output=o.pat | 1 | varnok-data: i.idx: IDX data type 0x0d is not unsigned bytes (0x08)"
"idx_counts_differ  | idx_images 3 2 2 > i.idx; idx_labels 1 2 > l.idx | from-idx i.idx l.idx --output=o.pat | 1 | varnok-data: i.idx holds 3 images but l.idx 2 labels"
"idx_fewer_images   | idx_images 2 2 2 > i.idx; idx_labels 1 2 3 4 > l.idx | from-idx i.idx l.idx --output=o.pat | 1 | varnok-data: i.idx holds 2 images but l.idx 4 labels"
"idx_labels_swapped | idx_pair | from-idx l.idx i.idx --output=o.pat | 1 | varnok-data: l.idx: IDX file of 1 dimensions; images have 3"
"idx_images_cut     | idx_pair; truncate -s 25 i.idx | from-idx i.idx l.idx --output=o.pat | 1 | varnok-data: i.idx: cut short: record 3 of 3 is incomplete"
"idx_labels_cut     | idx_pair; truncate -s 10 l.idx | from-idx i.idx l.idx --output=o.pat | 1 | varnok-data: l.idx: cut short: record 3 of 3 is missing"
"idx_gzip_cut       | big_gzip; truncate -s 300 i.idx.gz | from-idx i.idx.gz l.idx --output=o.pat | 1 | varnok-data: i.idx.gz: cannot read: the compressed data is cut short"
"idx_gzip_damaged   | big_gzip; overwrite i.idx.gz 40 'garbage!' | from-idx i.idx.gz l.idx --output=o.pat | 1 | varnok-data: i.idx.gz: cannot read: invalid distance too far back"
"idx_label_too_big  | idx_pair | from-idx i.idx l.idx --committees=2 --output=o.pat | 1 | varnok-data: i.idx: record 2: label 5 does not fit in 2 committees (labels 0 to 3)"
"pool_too_large     | idx_pair | from-idx i.idx l.idx --pool=3 --output=o.pat | 1 | varnok-data: i.idx: --pool=3 is larger than the images of 2 x 2"
"crop_too_large     | idx_pair | from-idx i.idx l.idx --crop=1 --output=o.pat | 1 | varnok-data: i.idx: --crop=1 leaves nothing of images of 2 x 2"
"count_beyond       | idx_pair | from-idx i.idx l.idx --skip=2 --count=2 --output=o.pat | 1 | varnok-data: i.idx: --count=2 but only 1 records follow the 2 skipped"
"csv_field_count    | csv | from-csv f.csv --rows=2 --columns=2 --output=o.pat | 1 | varnok-data: f.csv: line 2: 4 fields where 5 are due (a label and 4 values)"
"csv_not_a_number   | printf '1,0,0,0,0\n3,0,x,0,0\n' > f.csv | from-csv f.csv --rows=2 --columns=2 --output=o.pat | 1 | varnok-data: f.csv: line 2: field 3: \"x\" is no number"
"csv_gzip_label     | printf 'a,b\n1,0\n-3,1\n' > f.csv; gzip f.csv | from-csv f.csv.gz --rows=1 --columns=1 --header --output=o.pat | 1 | varnok-data: f.csv.gz: line 3: field 1: label \"-3\" is not a whole number from 0 to 32767"
"csv_header_forgot  | printf 'label,pixel\n1,0\n' > f.csv | from-csv f.csv --rows=1 --columns=1 --output=o.pat | 1 | varnok-data: f.csv: line 1: field 1: label \"label\" is not a whole number from 0 to 32767"
"libsvm_index       | printf '1 1:5 4:1\n2 5:1\n' > f.svm | from-libsvm f.svm --rows=2 --columns=2 --output=o.pat | 1 | varnok-data: f.svm: line 2: \"5:1\" is not index:value with an index from 1 to 4"
"libsvm_order       | printf '1 3:5 2:1\n' > f.svm | from-libsvm f.svm --rows=2 --columns=2 --output=o.pat | 1 | varnok-data: f.svm: line 1: index 2 after 3: indices must ascend"
"missing_file       | : | from-csv none.csv --rows=1 --columns=1 --output=o.pat | 1 | varnok-data: none.csv: cannot open: No such file or directory"
"directory          | mkdir d.csv | from-csv d.csv --rows=1 --columns=1 --output=o.pat | 1 | varnok-data: d.csv: is a directory"
"unreadable_file    | csv; chmod 000 f.csv | from-csv f.csv --rows=2 --columns=2 --output=o.pat | 1 | varnok-data: f.csv: cannot open: Permission denied"
"output_nowhere     | idx_pair | from-idx i.idx l.idx --output=no/o.pat | 1 | varnok-data: no/o.pat: cannot write: No such file or directory"
"disk_full          | idx_forty; small_fs_here; limit=(on_small_fs) | from-idx i.idx l.idx --output=small/o.pat | 1 | varnok-data: small/o.pat: cannot write: No space left on device"
"size_limit         | idx_forty; limit=(prlimit --fsize=1000) | from-idx i.idx l.idx --output=o.pat | 1 | varnok-data: o.pat: cannot write: File too large"
"output_is_input    | csv | from-csv f.csv --rows=2 --columns=2 --output=f.csv | 1 | varnok-data: f.csv: --output would replace the input f.csv"
"output_links_input | idx_pair; mkdir x; ln -s ../l.idx x/o.pat | from-idx i.idx l.idx --output=x/o.pat | 1 | varnok-data: x/o.pat: --output would replace the input l.idx"
"labels_is_input    | idx_pair; ln i.idx hard | from-idx i.idx l.idx --output=o.pat --labels=hard | 1 | varnok-data: hard: --labels would replace the input i.idx"
"labels_nowhere     | idx_pair | from-idx i.idx l.idx --output=o.pat --labels=no/l.txt | 1 | varnok-data: no/l.txt: cannot write: No such file or directory"
"usage_unknown      | idx_pair | from-idx i.idx l.idx --pooling=2 | 2 | varnok-data: unknown option --pooling\nTry 'varnok-data --help'."
"usage_no_command   | : |  | 2 | varnok-data: no command given\nTry 'varnok-data --help'."
"check_missing      | : | check none.pat | 1 | varnok-data: none.pat: cannot open: No such file or directory"
"check_directory    | mkdir d.pat | check d.pat | 1 | varnok-data: d.pat: is a directory"
"check_full_output  | printf 'hdr 1 1 1\\n1\\n0\\n' > t.pat | check t.pat | 1 | varnok-data: cannot write the report"
"check_usage        | : | check | 2 | varnok-data: check takes one file, not 0\nTry 'varnok-data --help'."
"split_empty        | printf 'hdr 2 1 1\n' > t.pat | split t.pat --holdout=10% --output=a.pat --validation-output=b.pat | 1 | varnok-data: t.pat: no records to split"
"split_no_header    | printf '1 0\n' > t.pat | split t.pat --holdout=10% --output=a.pat --validation-output=b.pat | 1 | varnok-data: t.pat: no readable header (hdr and three counts)"
"split_cut_record   | printf 'hdr 1 1 2\n1 1 0\n2 x 1\n' > t.pat | split t.pat --holdout=1 --output=a.pat --validation-output=b.pat | 1 | varnok-data: t.pat: record 2 is cut short or holds a value that is no number (varnok-data check t.pat names the line)"
"split_missing      | : | split none.pat --holdout=1 --output=a.pat --validation-output=b.pat | 1 | varnok-data: none.pat: cannot open: No such file or directory"
"split_zero_percent | split_three | split t.pat --holdout=0% --output=a.pat --validation-output=b.pat | 2 | varnok-data: --holdout needs a percentage above 0% and below 100% or a count of records from 1 up, not '0%'\nTry 'varnok-data --help'."
"split_all_percent  | split_three | split t.pat --holdout=100% --output=a.pat --validation-output=b.pat | 2 | varnok-data: --holdout needs a percentage above 0% and below 100% or a count of records from 1 up, not '100%'\nTry 'varnok-data --help'."
"split_none_held    | split_three | split t.pat --holdout=10% --output=a.pat --validation-output=b.pat | 1 | varnok-data: t.pat: --holdout=10% of 3 records holds out none"
"split_none_left    | split_three | split t.pat --holdout=3 --output=a.pat --validation-output=b.pat | 1 | varnok-data: t.pat: --holdout=3 of 3 records leaves none to train on"
"split_seed_word    | split_three | split t.pat --holdout=1 --seed=one --output=a.pat --validation-output=b.pat | 2 | varnok-data: --seed needs a whole number from 0 to 4294967295, not 'one'\nTry 'varnok-data --help'."
"split_same_outputs | split_three | split t.pat --holdout=1 --output=a.pat --validation-output=a.pat | 2 | varnok-data: --output and --validation-output name the same file\nTry 'varnok-data --help'."
"split_no_outputs   | split_three | split t.pat --holdout=1 --output=a.pat | 2 | varnok-data: split needs --holdout, --output and --validation-output\nTry 'varnok-data --help'."
"split_over_input   | split_three | split t.pat --holdout=1 --output=a.pat --validation-output=t.pat | 1 | varnok-data: t.pat: would replace the file split"
"split_held_nowhere | split_three | split t.pat --holdout=1 --output=a.pat --validation-output=no/b.pat | 1 | varnok-data: no/b.pat: cannot write: No such file or directory"
"codes_no_book_name | idx_pair | from-idx i.idx l.idx --codes=spread | 2 | varnok-data: the code book needs a name: give --code-book=FILE when the output goes to standard output\nTry 'varnok-data --help'."
"codes_unknown      | idx_pair | from-idx i.idx l.idx --codes=gray --output=o.pat | 2 | varnok-data: --codes is binary, one-hot or spread, not 'gray'\nTry 'varnok-data --help'."
"codes_one_hot_many | for l in {0..15}; do echo \$l,0; done > f.csv | from-csv f.csv --rows=1 --columns=1 --codes=one-hot --output=o.pat | 1 | varnok-data: f.csv: 16 classes; one-hot codes give at most 15 (a committee a class)"
"code_book_is_input | idx_pair; mkdir x; ln -s ../i.idx x/b.codes | from-idx i.idx l.idx --codes=one-hot --code-book=x/b.codes --output=o.pat | 1 | varnok-data: x/b.codes: --code-book would replace the input i.idx"
"code_book_default_input | idx_pair; ln l.idx o.codes | from-idx i.idx l.idx --codes=one-hot --output=o.pat | 1 | varnok-data: o.codes: --code-book would replace the input l.idx"
"code_book_nowhere  | idx_pair | from-idx i.idx l.idx --codes=one-hot --code-book=no/b.codes --output=o.pat --labels=l.txt | 1 | varnok-data: no/b.codes: cannot write: No such file or directory"
"class_names_short  | idx_pair; printf 'a\\nb\\n' > n.txt | from-idx i.idx l.idx --codes=spread --class-names=n.txt --output=o.pat | 1 | varnok-data: n.txt: names 2 labels; the data has labels up to 5"
)

field() { local f; IFS='|' read -ra f <<< "$1"; f="${f[$2]}"; f="${f#"${f%%[! ]*}"}"; printf '%s' "${f%"${f##*[! ]}"}"; }

if [[ ${1:-} == --list ]]; then
    for c in "${cases[@]}"; do field "$c" 0; echo; done
    exit 0
fi

bin=$(realpath "$1") name=$2
for c in "${cases[@]}"; do [[ $(field "$c" 0) == "$name" ]] && row=$c; done
[[ -n ${row:-} ]] || { echo "no case $name"; exit 1; }
setup=$(field "$row" 1) args=$(field "$row" 2) want_code=$(field "$row" 3)
want_err=$(printf '%b' "$(field "$row" 4)")
# Root reads a file whatever its mode: that case then runs as nobody, or is skipped.
as=()
if [[ $name == unreadable_file && $(id -u) == 0 ]]; then
    command -v setpriv > /dev/null || { echo "skipped: root without setpriv"; exit 77; }
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    "${as[@]}" test -x "$bin" || { echo "skipped: nobody cannot run $bin"; exit 77; }
fi

work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
cd "$work"
limit=()  # a setup may set a resource limit for the run
eval "$setup"
if [[ ${#limit[@]} -gt 0 ]] && ! command -v "${limit[0]}" > /dev/null; then
    echo "skipped: no ${limit[0]}"
    exit 77
fi
before=$(ls -A)
eval "set -- $args"
if [[ $name == *full_output ]]; then
    "$bin" "$@" > /dev/full 2> err
    code=$?
    : > out
else
    "${as[@]}" "${limit[@]}" "$bin" "$@" > out 2> err
    code=$?
fi
after=$(ls -A | grep -vx -e out -e err)
status=0
[[ $code == "$want_code" ]] || { echo "exit code $code, expected $want_code"; status=1; }
diff -u <(printf '%s\n' "$want_err") err || status=1
[[ -s out ]] && { echo "standard output:"; cat out; status=1; }
[[ $after == "$before" ]] || { echo "files left: $after (before: $before)"; status=1; }
exit $status
