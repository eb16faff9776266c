#!/usr/bin/env bash
# Bad inputs, one table row each: what the program is given, the exit code, the exact standard
# error, the exact last line of standard output and, where given, a line it must hold.
#   bad_input.sh <varnok binary> <case>     runs one case
#   bad_input.sh --list                     names every case
set -uo pipefail

tiny=$'hdr 1 1 1\n1 0\n-2 1\n'
trained='maximum element magnitude:  1.000000'
untouched='maximum element magnitude:  0.000000'
no_record='Warning: pattern file t.pat has no whole record: nothing trained'
junk() { head -c "$1" /dev/zero | tr '\0' '\377'; printf '\x00\x01\x7f\x80hdr 1 1 1\n'; }
digits() { printf '%*s' "$1" '' | tr ' ' "$2"; }
long_line() { printf 'hdr 1 1 %d\n' "$1"; printf '%*s' "$1" '' | sed 's/ /1 /g'; echo 1; }
numeral_gzip() { { printf 'hdr 1 1 1\n'; digits 100000000 1; } | gzip -1; }  # 100 kB of gzip
# A code book: book COMMITTEES "LABEL WORD [NAME]"...
book() { printf 'varnok-code-book 1\ncommittees %s\n' "$1"; shift; printf '%s\n' "$@"; }
gzip_cut() { printf %s "$tiny" | gzip | head -c 20; }  # the tiny file, its gzip cut short

# name | setup | arguments | exit code | standard error | last line of standard output | a line
cases=(
"empty_file         | : > t.pat                                 | -t1 -r1 t         | 1 | Aborting: pattern file has no readable header! | element type is ELTYPE"
"empty_remembering  | printf %s \"\$tiny\" > t.pat; : > r.pat   | -t1 -r1 -qr t     | 0 | |  | Now in the Recognition Phase:"
"directory          | mkdir d.pat                               | -t1 -r1 d         | 1 | Aborting: can't open pattern file! | element type is ELTYPE"
"directory_remember | printf %s \"\$tiny\" > t.pat; mkdir d.pat | -t1 -r1 -qd t     | 1 | Aborting: can't open remembering pattern file! | $trained"
"unreadable_file    | printf %s \"\$tiny\" > t.pat; chmod 000 t.pat | -t1 -r1 t     | 1 | Aborting: can't open pattern file! | element type is ELTYPE"
"binary_junk        | junk 3000 > t.pat                         | -t1 -r1 t         | 1 | Aborting: pattern file has no readable header! | element type is ELTYPE"
"junk_after_header  | { printf 'hdr 1 1 2\n'; junk 500; } > t.pat | -t1 -r1 t       | 0 | $no_record | $untouched | number of patterns in file: 0"
"junk_remembering   | printf %s \"\$tiny\" > t.pat; junk 500 > r.pat | -t1 -r1 -qr t | 0 | |  | Now in the Recognition Phase:"
"header_cut         | printf 'hdr 2 3' > t.pat                  | -t1 -r1 t         | 1 | Aborting: pattern file has no readable header! | element type is ELTYPE"
"header_huge        | printf 'hdr 32767 32767 32767\n' > t.pat  | -t32767 -r1 t     | 1 | Aborting: not enough memory for the committees! | initializing"
"header_wraps_below_1 | printf 'hdr 99999 1 1\n1 0\n' > t.pat   | -t1 -r1 t         | 1 | Aborting: pattern file header has a count below 1! | element type is ELTYPE"
"header_wraps_to_1  | printf 'hdr 65537 1 1\n1 0\n-2 1\n' > t.pat | -t1 -r1 t       | 0 | | $trained | number of committees:\\t1"
"header_negative    | printf 'hdr 1 -3 2\n' > t.pat             | -t1 -r1 t         | 1 | Aborting: pattern file header has a count below 1! | element type is ELTYPE"
"header_zero        | printf 'hdr 0 1 1\n' > t.pat              | -t1 -r1 t         | 1 | Aborting: pattern file header has a count below 1! | element type is ELTYPE"
"code_beyond_16_bits | printf 'hdr 2 1 1\n1 65539\n' > t.pat    | -t1 -r1 t         | 0 | | $untouched | number of mis-recognitions: 0"
"tlus_65536_wrap_to_0 | printf %s \"\$tiny\" > t.pat            | -t65536 -r1 t     | 1 | Aborting: number of TLUs per committee not specified! | element type is ELTYPE"
"tlus_negative      | printf %s \"\$tiny\" > t.pat              | -t-5 -r1 t        | 1 | Aborting: number of TLUs per committee not specified! | element type is ELTYPE"
"increment_wraps    | printf %s \"\$tiny\" > t.pat              | -t1 -r65537 t     | 0 | | $trained | pass # 1\\tmissed 1\\tcons=1\\tnew=1"
"nan_value          | printf 'hdr 1 1 1\nnan 0\n' > t.pat       | -t1 -r1 t         | 0 | $no_record | $untouched | number of patterns in file: 0"
"infinity_value     | printf 'hdr 1 1 1\n1 0\ninfinity 0\n' > t.pat | -t1 -r1 t     | 0 | | $trained | number of patterns in file: 1"
"value_beyond_float | printf 'hdr 1 1 1\n1 0\n1e39 0\n' > t.pat | -t1 -r1 t         | 0 | | $trained | number of patterns in file: 1"
"nan_lambda         | printf %s \"\$tiny\" > t.pat              | -t1 -fnan t       | 1 | Aborting: No correction method specified. | initializing"
"long_line          | long_line 30000 > t.pat                   | -t1 -r1 t         | 0 | | $untouched | number of patterns in file: 1"
"long_numeral_value | { printf 'hdr 1 1 1\n1 0\n'; digits 4096 9; echo ' 0'; } > t.pat | -t1 -r1 t | 0 | | $trained | number of patterns in file: 1"
"long_numeral_code  | { printf 'hdr 2 1 1\n1 '; digits 4096 9; echo; } > t.pat | -t1 -r1 t | 0 | | $untouched | number of patterns in file: 1"
"overlong_numeral_value | { printf 'hdr 1 1 1\n1 0\n'; digits 4097 9; echo ' 0'; } > t.pat | -t1 -r1 t | 1 | Aborting: pattern file line 3 holds a numeral of more than 4096 characters! | initializing"
"overlong_numeral_code | { printf 'hdr 2 1 1\n1\n\n'; digits 4097 9; echo; } > t.pat | -t1 -r1 t | 1 | Aborting: pattern file line 4 holds a numeral of more than 4096 characters! | initializing"
"overlong_numeral_remembering | printf %s \"\$tiny\" > t.pat; { echo; digits 5000 0; } > r.pat | -t1 -r1 -qr t | 1 | Aborting: remembering pattern file line 2 holds a numeral of more than 4096 characters! | | Now in the Recognition Phase:"
"overlong_numeral_gzip_in_200mb | numeral_gzip > t.pat | -t1 -r1 t | 1 | Aborting: pattern file line 2 holds a numeral of more than 4096 characters! | initializing"
"header_huge_in_200mb | printf 'hdr 1 32767 32767\n' > t.pat | -t1 -r1 t | 1 | Aborting: not enough memory for the committees! | initializing"
"long_name          | printf %s \"\$tiny\" > \$(digits 250 n).pat | -t1 -r1 \$(digits 250 n) | 0 | | $trained | number of patterns in file: 2"
"name_too_long      | :                                         | -t1 -r1 \$(digits 300 n) | 1 | Aborting: can't open pattern file! | element type is ELTYPE"
"cut_mid_record     | printf 'hdr 1 1 2\n1 2 0\n3' > t.pat      | -t1 -r1 t         | 0 | | $trained | number of patterns in file: 1"
"full_output        | printf %s \"\$tiny\" > t.pat              | -t1 -r1 t         | 1 | Aborting: can't write output! | "
"validation_other_sizes | printf %s \"\$tiny\" > t.pat; printf 'hdr 1 1 2\n1 1 0\n' > v.pat | -t1 -r1 --validation=v.pat t | 1 | Aborting: validation file header does not match the model's sizes! | initializing"
"validation_gzip_cut | printf %s \"\$tiny\" > t.pat; gzip_cut > v.pat | -t1 -r1 --validation=v.pat t | 1 | Aborting: validation file's compressed data is damaged or cut short! | initializing"
"book_misses_a_record | printf %s \"\$tiny\" > t.pat; book 1 '3 0' > b.codes | -t1 -r1 --code-book=b.codes t | 1 | Aborting: pattern file record 2 has code 1, which is no word of code book b.codes! | initializing"
"book_of_other_committees | printf %s \"\$tiny\" > t.pat; book 2 '0 0' '1 1' > b.codes | -t1 -r1 --code-book=b.codes t | 1 | Aborting: code book b.codes is for 2 committees; the pattern file's header has 1! | initializing"
"book_damaged       | printf %s \"\$tiny\" > t.pat; book 1 '0 0' '0 1' > b.codes | -t1 -r1 --code-book=b.codes t | 1 | Aborting: code book b.codes: line 4: label 0 is on line 3 already! | element type is ELTYPE"
"book_missing       | printf %s \"\$tiny\" > t.pat               | -t1 -r1 --code-book=n.codes t | 1 | Aborting: code book n.codes: cannot open: No such file or directory! | element type is ELTYPE"
"book_misses_a_scored_record | printf %s \"\$tiny\" > t.pat; printf 'hdr 1 1 1\n1 0\n1 3\n' > s.pat; book 1 '0 0' '1 1' > b.codes | -t1 -r1 --code-book=b.codes --score=s.pat t | 1 | Aborting: score file record 2 has code 3, which is no word of code book b.codes! | initializing"
"book_misses_a_validation_record | printf %s \"\$tiny\" > t.pat; printf 'hdr 1 1 1\n1 -1\n' > v.pat; book 1 '0 0' '1 1' > b.codes | -t1 -r1 --code-book=b.codes --validation=v.pat t | 1 | Aborting: validation file record 1 has code -1, which is no word of code book b.codes! | initializing"
"book_not_the_models | printf %s \"\$tiny\" > t.pat; book 1 '0 0' '1 1' > b.codes; book 1 '0 1' '1 0' > c.codes; \"\$bin\" -t1 -r1 --code-book=b.codes --save-model=m.model t > /dev/null; echo 1 > r.pat | --load-model=m.model --code-book=c.codes -qr | 1 | Aborting: code book c.codes is not the one model m.model was saved with! | loaded model m.model: 1 committees of 1 TLUs, 1 x 1 images"
"keep_best_alone    | printf %s \"\$tiny\" > t.pat              | -t1 -r1 --keep-best t | 1 | Aborting: option --keep-best needs --validation! | element type is ELTYPE"
"shuffle_no_number  | printf %s \"\$tiny\" > t.pat              | -t1 -r1 --shuffle=x t | 1 | Aborting: option --shuffle needs a whole number from 0 to 4294967295, not 'x'! | element type is ELTYPE"
"class_names_short  | printf %s \"\$tiny\" > t.pat; echo zero > n.txt | -t1 -r1 --score=t.pat --class-names=n.txt t | 1 | Aborting: class-names file names 1 codes; the score file has codes 0 to 1! | initializing"
"training_gzip_cut  | gzip_cut > t.pat                          | -t1 -r1 t         | 1 | Aborting: pattern file's compressed data is damaged or cut short! | initializing"
)

field() { local v; v=$(cut -d'|' -f"$2" <<< "$1"); v="${v#"${v%%[![:space:]]*}"}"; echo "${v%"${v##*[![:space:]]}"}"; }

if [[ ${1:-} == --list ]]; then
    for row in "${cases[@]}"; do field "$row" 1; done
    exit 0
fi
bin=$(realpath "$1") name=$2
for row in "${cases[@]}"; do [[ $(field "$row" 1) == "$name" ]] && break; done
[[ $(field "$row" 1) == "$name" ]] || { echo "no case $name"; exit 1; }
# Root reads a file whatever its mode: that case then runs as nobody, or is skipped.
as=()
if [[ $name == unreadable_file && $(id -u) == 0 ]]; then
    if ! command -v setpriv > /dev/null; then
        echo "skipped: running as root, who can read a file whatever its mode"
        exit 77
    fi
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
cd "$work"
eval "$(field "$row" 2)"
eval "args=($(field "$row" 3))"
want_rc=$(field "$row" 4) want_err=$(field "$row" 5) want_last=$(field "$row" 6)
want_line=$(field "$row" 7)
# The cases named _in_200mb run in 200 MB of address space, which a sanitizer's shadow alone
# outgrows.
if [[ $name == *_in_200mb ]]; then
    ulimit -v 204800
    [[ $("$bin" --version 2>&1 > /dev/null) == *Sanitizer* ]] &&
        { echo "skipped: a sanitizer needs more address space"; exit 77; }
fi
if [[ $name == full_output ]]; then
    "$bin" "${args[@]}" > /dev/full 2> err; rc=$?
    : > out
else
    "${as[@]}" "$bin" "${args[@]}" > out 2> err; rc=$?
fi
status=0
[[ $rc == "$want_rc" ]] || { echo "exit code $rc, expected $want_rc"; status=1; }
[[ -z $want_err ]] && expected_err="" || expected_err="$want_err"$'\n'
actual_err=$(cat err; echo x); actual_err=${actual_err%x}
[[ $actual_err == "$expected_err" ]] || { echo "standard error: '$actual_err', expected '$expected_err'"; status=1; }
last=$(tail -n 1 out)
[[ $name == full_output || $last == "$want_last" ]] || { echo "last line: '$last', expected '$want_last'"; status=1; }
if [[ -n $want_line ]] && ! grep -qxF -- "$(printf '%b' "$want_line")" out; then
    echo "no line '$want_line' in standard output"
    status=1
fi
exit $status
