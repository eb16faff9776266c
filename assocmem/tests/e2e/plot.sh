# --plot: the screens and the saved matrix are those of the runs without it, and the
# picture, rewritten after each load, each clearing of the memory and each run, shows xTy in use and the energy after
# every half-iteration. A picture that cannot be written is told once. The screens of
# the other cases are compared, never written, also with UPDATE_GOLDEN=1.
. "$(dirname "$0")/lib.sh"
query=${PICTURE_QUERY:?the picture_query tool}
cases=$(dirname "$golden")

# query_count XPATH: how many nodes of the picture XPATH selects; fails unless it is XML.
query_count() { "$query" "$work/bam.svg" "$1" | head -1; }
# query_values XPATH: their text, one a line.
query_values() { "$query" "$work/bam.svg" "$1" | tail -n +2; }
expect_picture() {  # expect_picture GOLDEN_NAME: well-formed and byte for byte the golden
    "$query" "$work/bam.svg" >/dev/null || fail "the picture is not well-formed XML"
    expect_file "$work/bam.svg" "$1"
}

# The run of watch_run, synchronous, with the same screens.
app_args="--delay=0 --plot=bam.svg" start_app
to_menu
keys 5
wait_for "Vector A"
keys Right Right + Down + Down + Left + b + Up + Right Right + 1
keys - Left + a Right Right -
UPDATE_GOLDEN= golden=$cases/watch_run expect_screen run_start
[ ! -e "$work/bam.svg" ] || fail "a picture before any run or load"
keys 4
UPDATE_GOLDEN= golden=$cases/watch_run expect_screen run_end
[ "$(query_count "//s:g[@class='heat-map']/s:title[.='144 x 144']")" = 1 ] ||
    fail "no 144 x 144 heat map of xTy"
points=$(query_values "//s:g[@class='curve']/s:polyline/@points" | wc -w)
[ "$points" = 5 ] || fail "$points energies, not 5: before the run and after each of its 4 halves"
# The pair has 4 cells of A and 3 of B set: learned alone, it lies at -144 x 144.
[ "$(query_values "//s:g[@class='mark']/s:title")" = "lowest: -20736" ] ||
    fail "lowest energy: $(query_values "//s:g[@class='mark']/s:title")"
keys Escape
wait_for "Enter your choice:"
keys 6
expect_exit 0
ls -A "$work" | grep -q 'bam\.svg\.' && fail "a temporary file was left: $(ls -A "$work")"

# The session of save_and_load, small enough for its pictures to be golden files.
app_args="--plot=bam.svg" restart_app
to_menu
keys 1
for entry in "1 2" "2 1" "3 1" "4 1"; do
    text "$entry"; keys Enter
done
wait_for "Total B array size =           1"
keys Escape
wait_for "Enter your choice:"
keys 5
wait_for "Vector A"
keys + b + 1 Escape
wait_for "Enter your choice:"
keys 4
UPDATE_GOLDEN= golden=$cases/save_and_load expect_screen save_prompt
text "pair.bam"; keys Enter
wait_for "Enter your choice:"
UPDATE_GOLDEN= golden=$cases/save_and_load expect_file "$work/pair.bam" pair.bam
keys 2 1
wait_for "Current BAM parameter values"
# The memory cleared from the menu: its picture drawn, of the empty matrix.
[ -e "$work/bam.svg" ] || fail "no picture after the memory was cleared"
text "1 12"; keys Enter
keys Escape
wait_for "Enter your choice:"
keys 3
text "pair.bam"; keys Enter
wait_for "Enter your choice:"
expect_picture after_load.svg
keys 5
wait_for "Vector A"
keys + 4
UPDATE_GOLDEN= golden=$cases/save_and_load expect_screen loaded_recall
expect_picture after_run.svg
keys Escape
wait_for "Enter your choice:"
keys 6
expect_exit 0

# Into a directory that is not there: two runs, one complaint, the same screen.
app_args="--delay=0 --plot=gone/bam.svg" restart_app
to_menu
keys 5
wait_for "Vector A"
keys 4 4 Escape
wait_for "Enter your choice:"
keys 6
deadline=$((SECONDS + timeout_seconds))
until [ -f "$work/status" ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
[ "$(cat "$work/stderr")" = "assocmem: cannot write picture gone/bam.svg: No such file or directory" ] ||
    fail "standard error: $(cat "$work/stderr")"

# With standard error on the terminal itself the complaint waits until the terminal is given
# back: during the run the screen is the one without --plot.
printf '#!/bin/sh\nexec "$@" 2>/dev/tty\n' >"$base/stderr_on_tty"
chmod +x "$base/stderr_on_tty"
launcher=$base/stderr_on_tty app_args="--delay=0 --plot=gone/bam.svg" restart_app
to_menu
keys 5
wait_for "Vector A"
keys Right Right + Down + Down + Left + b + Up + Right Right + 1
keys - Left + a Right Right -
UPDATE_GOLDEN= golden=$cases/watch_run expect_screen run_start
keys 4
UPDATE_GOLDEN= golden=$cases/watch_run expect_screen run_end
keys Escape
wait_for "Enter your choice:"
keys 6
wait_for "cannot write picture"
# On a line of its own below the menu, and once.
[ "$(screen | grep -cx "assocmem: cannot write picture gone/bam.svg: No such file or directory")" = 1 ] ||
    fail "not told once on a line of its own: $(screen)"
exit 0
