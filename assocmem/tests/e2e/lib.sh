# Drives the real assocmem in a private tmux server and compares what it shows.
# Each case runner, tests/e2e/<case>.sh <binary> <golden dir>, sources this file.
# With UPDATE_GOLDEN=1 the expected screens are written instead of compared.
set -u
bin=$(realpath "$1") golden=$2
socket="assocmem-e2e-$$-$RANDOM"
work=$(mktemp -d)
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
timeout_seconds=${AM_E2E_TIMEOUT:-30}

fail() { echo "FAIL: $*"; exit 1; }

# start_app [columns rows]: the program in a fresh terminal (of type $term, screen
# by default), in an empty working directory.
start_app() {
    local columns=${1:-80} rows=${2:-25} command
    printf -v command 'env TERM=%q LANG=C.UTF-8 %q 2>%q; echo $? >%q' \
        "${term:-screen}" "$bin" "$work/stderr" "$work/status.tmp"
    command+="; mv $(printf %q "$work/status.tmp") $(printf %q "$work/status"); sleep 600"
    tmux_ new-session -d -x "$columns" -y "$rows" -c "$work" "$command" || fail "tmux did not start"
}

keys() { tmux_ send-keys "$@"; }
text() { tmux_ send-keys -l "$1"; }

screen() {
    tmux_ capture-pane -p
    tmux_ display-message -p 'cursor=#{cursor_y},#{cursor_x}'
}

# expect_screen NAME: waits until the screen (and cursor) equal golden/NAME.txt.
expect_screen() {
    local file="$golden/$1.txt" got last="" stable=0 deadline=$((SECONDS + timeout_seconds))
    if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
        while [ $stable -lt 10 ] && [ $SECONDS -lt $deadline ]; do
            got=$(screen)
            if [ "$got" = "$last" ]; then stable=$((stable + 1)); else stable=0; last=$got; fi
            sleep 0.1
        done
        mkdir -p "$golden"
        printf '%s\n' "$got" >"$file"
        return
    fi
    [ -f "$file" ] || fail "no golden screen $file"
    local want
    want=$(cat "$file")
    while :; do
        got=$(screen)
        [ "$got" = "$want" ] && return 0
        if [ $SECONDS -ge $deadline ]; then
            echo "FAIL: screen $1 differs (< expected, > shown):"
            diff <(printf '%s\n' "$want") <(printf '%s\n' "$got")
            exit 1
        fi
        sleep 0.05
    done
}

# wait_for TEXT: waits until TEXT shows somewhere on the screen.
wait_for() {
    local deadline=$((SECONDS + timeout_seconds))
    until screen | grep -qF -- "$1"; do
        [ $SECONDS -ge $deadline ] && { screen; fail "\"$1\" never showed"; }
        sleep 0.05
    done
}

# expect_exit STATUS: waits for the program to end and checks its exit status and
# that it wrote nothing to standard error (a sanitizer report, say).
expect_exit() {
    local deadline=$((SECONDS + timeout_seconds))
    until [ -f "$work/status" ]; do
        [ $SECONDS -ge $deadline ] && { screen; fail "the program did not end"; }
        sleep 0.05
    done
    local status
    status=$(cat "$work/status")
    [ "$status" = "$1" ] || fail "exit status $status, expected $1"
    if [ -s "$work/stderr" ]; then
        echo "standard error:"; cat "$work/stderr"; fail "unexpected output on standard error"
    fi
}

# expect_file PATH GOLDEN_NAME: the file's bytes equal golden/GOLDEN_NAME.
expect_file() {
    [ -f "$1" ] || fail "no file $1"
    if [ "${UPDATE_GOLDEN:-}" = 1 ]; then cp "$1" "$golden/$2"; return; fi
    cmp "$1" "$golden/$2" || { od -c "$1" | head -20; fail "$1 differs from $2"; }
}

# to_menu: passes the title and both help pages.
to_menu() {
    wait_for "Press any key to continue:"
    keys x
    wait_for "USING THE BAM DEMONSTRATION PROGRAM"
    keys Enter
    wait_for "Edit/Run BAM Menu"
    keys Escape
    wait_for "Enter your choice:"
}

# The pid of the program itself (the child of the pane's shell).
app_pid() {
    local parent stat
    parent=$(tmux_ display-message -p '#{pane_pid}')
    for stat in /proc/[0-9]*/stat; do
        read -r -a fields <"$stat" 2>/dev/null || continue
        # fields: pid (comm) state ppid; comm holds no blank here
        [ "${fields[3]}" = "$parent" ] && { echo "${fields[0]}"; return; }
    done
}

# expect_restored: the terminal is back in its normal state: the main screen, not
# the alternate one, with a visible cursor and normal cursor keys.
expect_restored() {
    local flags
    flags=$(tmux_ display-message -p 'alternate=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_cursor_flag}')
    [ "$flags" = "alternate=0 cursor=1 keypad=0" ] || fail "terminal left as $flags"
}

# restart_app: a fresh terminal and a fresh run, for a script that tries several ways out.
restart_app() {
    tmux_ kill-server 2>/dev/null
    runs=$((${runs:-0} + 1))
    socket="assocmem-e2e-$$-$RANDOM-$runs"  # a server of its own: the old one may still be going
    rm -f "$work/status" "$work/stderr"
    start_app "$@"
}
