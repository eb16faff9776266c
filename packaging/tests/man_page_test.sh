#!/usr/bin/env bash
# Checks a manual page:
#   man_page_test.sh render <page>              groff renders it without a single warning
#   man_page_test.sh options <page> <program>   every option <program> --help prints is in it
set -u
mode=$1 page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! command -v groff >/dev/null; then
    echo "skipped: groff is not installed"
    exit 77
fi

case $mode in
render)
    status=0
    for device in ps utf8; do
        groff -man -ww -z -T"$device" "$page" 2>"$work/warnings" || status=1
        if [ -s "$work/warnings" ]; then
            echo "groff -T$device warns:"
            cat "$work/warnings"
            status=1
        fi
    done
    exit $status
    ;;
options)
    program=$3
    if ! "$program" --help </dev/null >"$work/help" 2>&1 || ! grep -q -- --help "$work/help"; then
        echo "$(basename "$program") --help does not list its options:"
        head -5 "$work/help"
        exit 1
    fi
    # Options as the help text names them: a dash or two and a letter, after a blank,
    # a bracket, a bar or the start of a line.
    grep -oE '(^|[][ 	(|,])--?[A-Za-z][A-Za-z0-9-]*' "$work/help" |
        sed -E 's/^[][ 	(|,]//' | LC_ALL=C sort -u >"$work/options"
    # The page as a reader sees it: no hyphenation, so no option is split at a line end.
    groff -man -Tascii -rHY=0 -P-cbou "$page" 2>/dev/null >"$work/text"
    missing=0
    # In running text an option stands alone; as the tag of its entry its value may follow
    # at once (-llevel).
    while read -r option; do
        if ! grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|$)|^ +$option" "$work/text"; then
            echo "$option is in --help but not in the page"
            missing=1
        fi
    done <"$work/options"
    echo "$(wc -l <"$work/options") options of --help checked"
    exit $missing
    ;;
esac
echo "unknown mode $mode"
exit 2
