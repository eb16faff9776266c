#!/usr/bin/env bash
# The pictures of --plot, --templates and --confusion, one case each:
#   pictures.sh <varnok binary> <case>     runs one case
#   pictures.sh --list                     names every case
# The output of a run is that of the run without the pictures (but for the line naming its
# arguments); the pictures are well-formed and show what they must; the small ones equal
# the files in pictures/ (with UPDATE_GOLDEN=1 written there instead).
set -uo pipefail

cases=(digits validation_and_best_pass resumed_model class_names cannot_write refused)
if [[ ${1:-} == --list ]]; then
    printf '%s\n' "${cases[@]}"
    exit 0
fi
bin=$(realpath "$1") name=$2 here=$(dirname "$(realpath "$0")")
query=$(dirname "$bin")/../picture/picture_query
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$here"/../../examples/*.pat .
status=0
fail() { echo "FAIL: $*"; status=1; }
mask() { sed -E '3d; s/training completed in -?[0-9]+ seconds\./training completed in N seconds./' "$@"; }
# count <file> <xpath>: how many nodes the XPath selects; values <file> <xpath>: their text.
count() { "$query" "$1" "$2" | head -1; }
values() { "$query" "$1" "$2" | tail -n +2; }
# The run with the picture options and without them: the same output, the same status.
same_run() {
    local pictures=() plain=()
    while [[ $1 != -- ]]; do pictures+=("$1"); shift; done
    shift
    plain=("$@")
    "$bin" "${plain[@]}" > plain.out 2> plain.err
    local plain_rc=$?
    "$bin" "${pictures[@]}" "${plain[@]}" > drawn.out 2> drawn.err
    local rc=$?
    [[ $rc == "$plain_rc" ]] || fail "exit code $rc with the pictures, $plain_rc without"
    diff <(mask plain.out) <(mask drawn.out) > /dev/null || fail "the output changed: $(diff <(mask plain.out) <(mask drawn.out) | head -5)"
}
well_formed() { for f in "$@"; do "$query" "$f" > /dev/null || fail "$f is not well-formed"; done; }
golden() {
    if [[ ${UPDATE_GOLDEN:-} == 1 ]]; then
        cp "$1" "$here/pictures/$2"
    else
        cmp -s "$1" "$here/pictures/$2" || fail "$1 differs from pictures/$2"
    fi
}
points() { values "$1" "//s:g[@class='curve']/s:polyline/@points" | awk '{ printf "%s%d", sep, NF; sep = " " }'; }
no_temporary_files() {
    local left
    left=$(ls -A | grep -E '\.svg\.' || true)
    [[ -z $left ]] || fail "temporary files left: $left"
}

case $name in
digits)
    same_run --plot=curve.svg --templates=templates.svg --confusion=confusion.svg -- \
        -t7 -a -qdistorted --score=digits.pat digits
    [[ -s plain.err || -s drawn.err ]] && fail "standard error: $(cat drawn.err)"
    well_formed curve.svg templates.svg confusion.svg
    # 30 passes to a clean one.
    [[ $(points curve.svg) == 30 ]] || fail "points of the curve: $(points curve.svg), not 30"
    [[ $(count templates.svg "//s:g[@class='tile']") == 28 ]] || fail "not 28 images of TLUs"
    [[ $(count templates.svg "//s:rect[@class='apart']") == 28 ]] || fail "not 28 last weights"
    [[ $(values templates.svg "(//s:g[@class='tile'])[28]/s:title") == "bit 3 TLU 7" ]] ||
        fail "the last image is not bit 3's TLU 7"
    values confusion.svg "//s:text" | grep -qx 'accuracy 100.00% (30 of 30 records)' ||
        fail "the confusion picture has no accuracy line"
    [[ $(values curve.svg "/s:svg/s:title") == "varnok -t7 -a digits.pat" ]] ||
        fail "title: $(values curve.svg "/s:svg/s:title")"
    golden curve.svg digits_curve.svg
    golden templates.svg digits_templates.svg
    golden confusion.svg digits_confusion.svg
    no_temporary_files
    ;;
validation_and_best_pass)
    same_run --plot=curve.svg -- -t7 -a --max-passes=12 --validation=digits.pat --keep-best digits
    well_formed curve.svg
    [[ $(points curve.svg) == "12 12" ]] || fail "points of the curves: $(points curve.svg), not 12 12"
    want="kept: pass $(sed -nE 's/^kept the model of pass # ([0-9]+): validation accuracy ([0-9.]+%).*/\1, \2/p' drawn.out)"
    [[ $(values curve.svg "//s:g[@class='mark']/s:title") == "$want" ]] ||
        fail "mark: $(values curve.svg "//s:g[@class='mark']/s:title"), not $want"
    # Every fifth pass validated, and the last.
    "$bin" -t7 -a --max-passes=12 --validation=digits.pat --validate-every=5 --plot=every.svg digits > /dev/null
    [[ $(points every.svg) == "12 3" ]] || fail "points with --validate-every=5: $(points every.svg)"
    golden curve.svg validation_curve.svg
    ;;
resumed_model)
    "$bin" -t7 -a --max-passes=10 --save-model=digits.model --quiet digits > /dev/null 2>&1
    same_run --plot=curve.svg -- --load-model=digits.model -a digits
    well_formed curve.svg
    # Passes 1 to 10 from the model's history, then 11 to 30 numbered on from its count: the
    # curve of one run to the clean pass, to the byte.
    [[ $(points curve.svg) == 30 ]] || fail "points of the curve: $(points curve.svg), not 30"
    values curve.svg "//s:text" | grep -q "earlier runs" && fail "a note of passes not kept"
    "$bin" -t7 -a --plot=whole.svg digits > /dev/null 2>&1
    [[ $(values curve.svg "//s:g[@class='curve']/s:polyline/@points") == \
        "$(values whole.svg "//s:g[@class='curve']/s:polyline/@points")" ]] ||
        fail "the resumed curve is not that of one run"
    # A model kept at its best pass keeps the history up to that pass, and goes on from it.
    "$bin" -t7 -a --max-passes=12 --validation=digits.pat --keep-best --save-model=best.model \
        --quiet digits > best.out 2>&1
    kept=$(sed -nE 's/^kept the model of pass # ([0-9]+):.*/\1/p' best.out)
    [[ -n $kept ]] || fail "no pass kept"
    "$bin" --load-model=best.model -a --max-passes=3 --validation=digits.pat --plot=after.svg \
        digits > /dev/null 2>&1
    [[ $(points after.svg) == "$((kept + 3)) $((kept + 3))" ]] ||
        fail "points after the kept pass $kept: $(points after.svg)"
    "$bin" --load-model=digits.model --templates=loaded.svg > /dev/null ||
        fail "a loaded model's templates: exit $?"
    [[ $(count loaded.svg "//s:g[@class='tile']") == 28 ]] || fail "a loaded model's templates"
    ;;
class_names)
    printf '%s\n' zero one two three four five six seven 'eight <8>' 'nine & 9' > names.txt
    "$bin" -t7 -a --max-passes=3 --score=digits.pat --class-names=names.txt \
        --confusion=confusion.svg digits > /dev/null || fail "exit code $?"
    well_formed confusion.svg
    # Every row named (the columns as many as fit), "<" and "&" escaped as well_formed saw.
    values confusion.svg "//s:text" > texts
    while read -r class; do
        grep -qxF "$class" texts || fail "no row named $class"
    done < names.txt
    ;;
cannot_write)
    same_run --plot="no dir/curve.svg" --templates="no dir/t.svg" --confusion="no dir/c.svg" -- \
        -t7 -a --score=digits.pat digits
    expected="varnok: cannot write picture no dir/curve.svg: No such file or directory
varnok: cannot write picture no dir/t.svg: No such file or directory
varnok: cannot write picture no dir/c.svg: No such file or directory"
    [[ $(cat drawn.err) == "$expected" ]] || fail "standard error: $(cat drawn.err)"
    # With --quiet the progress lines stay, and the report stands on a line of its own.
    "$bin" -t7 -a --quiet --max-passes=3 --plot="no dir/curve.svg" digits > /dev/null 2> quiet.err
    expected="varnok: cannot write picture no dir/curve.svg: No such file or directory"
    [[ $(grep -c '^pass [0-9]*: ' quiet.err) == 3 && $(grep -v '^pass ' quiet.err) == "$expected" ]] ||
        fail "with --quiet: $(cat quiet.err)"
    ;;
refused)
    "$bin" -t7 -a --confusion=c.svg digits > out 2> err
    rc=$?
    [[ $rc == 1 && $(cat err) == "Aborting: option --confusion needs --score!" ]] ||
        fail "--confusion without --score: exit $rc, $(cat err)"
    "$bin" -t7 -a --max-passes=1 --save-model=digits.model digits > /dev/null
    "$bin" --load-model=digits.model --plot=p.svg > out 2> err
    rc=$?
    [[ $rc == 1 && $(cat err) == "Aborting: option --plot needs a pattern file to train on!" ]] ||
        fail "--plot without training: exit $rc, $(cat err)"
    "$bin" -t7 -a --plot= digits > out 2> err
    [[ $(cat err) == "Aborting: option --plot needs a value!" ]] || fail "--plot=: $(cat err)"
    [[ -e c.svg || -e p.svg ]] && fail "a refused run drew a picture"
    ;;
*)
    fail "no case $name"
    ;;
esac
exit $status
