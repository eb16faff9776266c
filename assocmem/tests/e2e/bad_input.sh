# Bad input, one row of the table at a time, each in a fresh run: what the
# program shows or what it took from the file (saved again and compared byte for
# byte), its exit status, and that no file is left half-written.
. "$(dirname "$0")/lib.sh"

# Every run starts with A of 2 x 1 and B of 1 x 1, so a file that keeps the old
# shape saves small.
small_shape() {
    keys 1
    for entry in "1 2" "2 1" "3 1" "4 1"; do text "$entry"; keys Enter; done
    wait_for "Total B array size =           1"
    keys Escape
    wait_for "Enter your choice:"
}

fresh_run() {
    restart_app
    find "$work" -mindepth 1 -maxdepth 1 ! -name status ! -name stderr -exec rm -rf {} +
    to_menu
    small_shape
}

# Only the named files (and the run's own status files) may be in the working directory.
expect_only() {
    local got want
    got=$(cd "$work" && ls -A | grep -v -x -e status -e stderr | sort | tr '\n' ' ')
    want=""
    [ $# -gt 0 ] && want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [ "$got" = "$want" ] || fail "files left: '$got', expected '$want'"
}

quit() { keys 6; expect_exit 0; }

# load_taken NAME MAKER: the file is loaded; saving again shows what was taken.
load_taken() {
    fresh_run
    (cd "$work" && eval "$2")
    keys 3; text input; keys Enter
    wait_for "Enter your choice:"
    keys 4; text out.bam; keys Enter
    wait_for "Enter your choice:"
    expect_file "$work/out.bam" "$1.bam"
    quit
}

# load_refused NAME MAKER: the screen after the attempt, then Enter; the BAM is
# kept (its saved matrix is all 0 of the small shape).
load_refused() {
    fresh_run
    (cd "$work" && eval "$2")
    keys 3; text input; keys Enter
    expect_screen "$1"
    keys Enter
    wait_for "Enter your choice:"
    keys 4; text out.bam; keys Enter
    wait_for "Enter your choice:"
    expect_file "$work/out.bam" kept.bam
    quit
}

# name_refused NAME MAKER MENU_KEY TYPED PROMPT: "Can't open", a key, the prompt
# again; Ctrl-C there ends the run.
name_refused() {
    fresh_run
    (cd "$work" && eval "$2")
    keys "$3"; text "$4"; keys Enter
    expect_screen "$1"
    keys x
    wait_for "$5"
    keys C-c
    expect_exit 130
    expect_restored
}
load_unopened() { name_refused "$1" "$2" 3 "${3:-input}" "you wish to restore:"; }
save_refused() { name_refused "$1" "$2" 4 "$3" "you wish to save:"; }

rows=(
    "load_refused  empty          : >input"
    "load_refused  binary_junk    printf '\\000\\001\\377\\376\\200junk 2 1 1 1' >input"
    "load_refused  nan_header     printf 'nan 1 1 1\\n5\\n6' >input"
    "load_refused  pattern_file   printf 'hdr 1 2 1\\n1\\n0\\n1\\n' >input"
    "load_refused  infinity_cell  printf '2 1 1 1\\ninfinity\\n3' >input"
    "load_taken    beyond_16_bits printf '2 1 1 1\\r\\n40000\\r\\n-99999999999999999999' >input"
    "load_taken    long_line      { printf '2 1 1 1 '; head -c 1000000 /dev/zero | tr '\\0' ' '; printf '5 6'; } >input"
    "load_taken    long_number    { printf '2 1 1 1 '; head -c 100000 /dev/zero | tr '\\0' 9; printf ' 3'; } >input"
    "load_refused  cut_in_a_cell  printf '2 1 1 1\\r\\n7\\r\\n-' >input"
    "load_refused  cut_after_cell printf '2 1 1 1\\r\\n7' >input"
    "load_refused  cut_in_header  printf '1 1' >input"
    "load_taken    header_alone   printf '1 2 1 1' >input"
    "load_refused  huge_header    printf '99999999999999999999 1 1 1\\n1' >input"
    "load_refused  negative_width printf '2 1 -1 1\\n1 2' >input"
    "load_refused  too_tall       printf '1 17 1 1' >input"
    "load_refused  too_many_cells printf '2 1 13 12' >input"
    "load_unopened directory      mkdir input"
    "load_unopened missing        :"
    "load_unopened unreadable     printf '1 1 1 1 5' >input; chmod 000 input"
)

# run_case NAME COMMAND...: one case in a subshell and a fresh terminal of its
# own, reported by name; it fails too when a server or process of it is left.
failed=0
run_case() {
    local name=$1
    shift
    if case_in_subshell "$@"; then echo "ok $name"; else echo "FAILED $name"; failed=1; fi
}

for row in "${rows[@]}"; do
    read -r kind name maker <<<"$row"
    if [ "$name" = unreadable ] && [ "$(id -u)" = 0 ]; then
        echo "skipped $name: root reads a file whatever its mode"
        continue
    fi
    run_case "$name" $kind "$name" "$maker"
done

# A name far longer than a line: not a file, and the prompt comes back.
long_name=$(printf 'n%.0s' $(seq 1 300))
run_case long_name load_unopened long_name : "$long_name"

# Saves that cannot be made leave nothing behind and replace nothing.
save_to_directory() {
    save_refused save_to_directory "mkdir out.bam; echo keep >out.bam/inside" out.bam
    [ "$(cat "$work/out.bam/inside")" = keep ] || fail "the directory's file changed"
    expect_only out.bam
}
# A FIFO stands for a device: written to, it would be replaced by a plain file.
save_to_fifo() {
    save_refused save_to_fifo "mkfifo out.fifo" out.fifo
    [ -p "$work/out.fifo" ] || fail "out.fifo replaced"
    expect_only out.fifo
}
save_long_name() {
    save_refused save_long_name : "$long_name"
    expect_only
}
# A write that fails once the file is made: past a file-size limit of 4 bytes.
save_over_size_limit() {
    launcher="prlimit --fsize=4 --" save_refused save_over_size_limit : out.bam
    expect_only
}
for name in save_to_directory save_to_fifo save_long_name save_over_size_limit; do
    run_case $name $name
done

# ESC at a name prompt, with a name typed or not and after a name that failed,
# leads back to the menu; nothing is read or written.
escape_at_prompts() {
    fresh_run
    printf '1 1 1 1 5' >"$work/in.bam"
    keys 3; text in.bam; keys Escape
    expect_screen menu_after_escape
    keys 4
    wait_for "you wish to save:"
    keys Escape
    expect_screen menu_after_escape
    keys 3; text missing; keys Enter
    wait_for "Try again!"
    keys x
    wait_for "you wish to restore:"
    keys Escape
    expect_screen menu_after_escape
    keys 4; text out.bam; keys Enter
    wait_for "Enter your choice:"
    expect_file "$work/out.bam" kept.bam
    expect_only in.bam out.bam
    quit
}
run_case escape_at_prompts escape_at_prompts

# A save over an existing, longer file replaces all of it.
save_replaces() {
    fresh_run
    head -c 5000 /dev/zero | tr '\0' x >"$work/out.bam"
    keys 4; text out.bam; keys Enter
    wait_for "Enter your choice:"
    expect_file "$work/out.bam" kept.bam
    expect_only out.bam
    quit
}
run_case save_replaces save_replaces

# The terminal gone at each kind of prompt: the run ends, the terminal is
# restored, no file is made. Each row: the keys from the menu, text typed, keys
# after it, and what then shows.
hangup_at() {
    fresh_run
    [ -n "$1" ] && keys $1
    [ -n "$2" ] && text "$2"
    [ -n "$3" ] && keys $3
    wait_for "$4"
    kill -s HUP "$(app_pid)"
    expect_exit 129
    expect_restored
    expect_only
}
hangups=(
    "|||Enter your choice:"
    "1|5 1||separated by a blank space: 5 1"
    "3|half||you wish to restore: half"
    "4|half||you wish to save: half"
    "3|missing|Enter|Try again!  Hit [ENTER] to continue..."
    "5|||Vector A"
)
for row in "${hangups[@]}"; do
    IFS='|' read -r menu typed after shown <<<"$row"
    run_case "hangup at $shown" hangup_at "$menu" "$typed" "$after" "$shown"
done

# A terminal too small or unfit: a message on standard error, status 1, the terminal untouched.
refused_start() {
    term=$3 restart_app "$1" "$2"
    local deadline=$((SECONDS + timeout_seconds))
    until [ -f "$work/status" ]; do [ $SECONDS -ge $deadline ] && fail "did not end"; sleep 0.05; done
    [ "$(cat "$work/status")" = 1 ] || fail "status $(cat "$work/status")"
    [ "$(cat "$work/stderr")" = "$4" ] || fail "stderr: $(cat "$work/stderr")"
    expect_restored
}
for size in "79 25" "80 24" "40 10"; do
    set -- $size
    run_case "terminal $size" refused_start $1 $2 screen \
        "assocmem: the terminal is ${1}x${2}; it must be at least 80x25"
done
# LINES and COLUMNS that claim less than the 80x25 window has: refused the same way.
for claim in "LINES=24|80x24" "COLUMNS=79|79x25" "LINES=10 COLUMNS=40|40x10"; do
    IFS='|' read -r settings size <<<"$claim"
    app_env=$settings run_case "$settings" refused_start 80 25 screen \
        "assocmem: the terminal is $size; it must be at least 80x25"
done
for kind in nosuch dumb; do
    run_case "TERM=$kind" refused_start 80 25 $kind "assocmem: cannot use the terminal (TERM=$kind)"
done

# No terminal at all, as under CI: a message on standard error and status 1.
no_terminal() {
    "$bin" </dev/null >"$work/out" 2>"$work/err"
    local status=$?
    [ $status = 1 ] || fail "status $status"
    [ "$(cat "$work/err")" = "assocmem: needs a terminal for its input and output" ] ||
        fail "stderr: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "wrote to standard output"
}
run_case no_terminal no_terminal

exit $failed
