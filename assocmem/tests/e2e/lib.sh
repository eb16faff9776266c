# Drives the real assocmem in a private tmux server and compares what it shows.
# Each case runner, tests/e2e/<case>.sh <binary> <golden dir>, sources this file.
# With UPDATE_GOLDEN=1 the expected screens are written instead of compared.
# Every tmux server started is written down, and none of them, nor any process
# of their panes, outlives the script: a case that finds one left fails.
set -u
bin=$(realpath "$1") golden=$2
base=$(mktemp -d)
work=$base/work  # the program's working directory
mkdir "$work"
started=$base/started  # a line a server: its socket, its pid, its pane's session
runs=0
socket=$base/tmux-0
tmux_() { tmux -S "$socket" -f /dev/null "$@"; }
timeout_seconds=${AM_E2E_TIMEOUT:-30}

fail() { echo "FAIL: $*"; exit 1; }

# read_stat FILE: stat_fields becomes what /proc/<pid>/stat holds after the
# command name (state, parent, group, session...); false once the process is gone.
read_stat() {
    local line
    { line=$(<"$1"); } 2>/dev/null || return 1
    line=${line##*) }  # past the command name, which may hold blanks
    read -r -a stat_fields <<<"$line"
}

# running PID: the process is there and not a zombie (one that has ended and
# waits only for init, which may reap it seconds later, to collect its status).
running() { read_stat "/proc/$1/stat" && [ "${stat_fields[0]}" != Z ]; }

# Running processes of the pane's session (the pane's shell leads one of its own).
session_members() {
    local stat
    for stat in /proc/[0-9]*/stat; do
        read_stat "$stat" && [ "${stat_fields[3]}" = "$1" ] && [ "${stat_fields[0]}" != Z ] &&
            echo "${stat//[!0-9]/}"
    done
}

# stop_servers LIST: ends every server written in LIST and waits until each, with
# the processes of its pane, is gone; what is still there after 10 s is killed
# and reported, and the status is then 1.
stop_servers() {
    [ -f "$1" ] || return 0
    local path server session left=0 deadline
    while read -r path server session; do
        tmux -S "$path" -f /dev/null kill-server 2>/dev/null
    done <"$1"
    while read -r path server session; do
        deadline=$((SECONDS + 10))
        while { running "$server" || [ -n "$(session_members "$session")" ]; } &&
            [ $SECONDS -lt $deadline ]; do sleep 0.05; done
        if running "$server" || [ -n "$(session_members "$session")" ]; then
            echo "FAIL: left behind by the server on $path:" $server $(session_members "$session")
            kill -KILL "$server" $(session_members "$session") 2>/dev/null
            left=1
        fi
    done <"$1"
    return $left
}

# Also on an interrupt or a timeout's TERM; the case fails when something was left.
cleanup() {
    local status=$? list
    for list in "$base"/started*; do stop_servers "$list" || status=1; done
    rm -rf "$base"
    exit $status
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# start_app [columns rows]: the program in a fresh terminal (of type $term, screen
# by default), in an empty working directory, in the locale $lang (C.UTF-8 by
# default) and with the settings in $app_env (NAME=value ...) in its environment;
# the words of $app_args are its arguments, and the words of $launcher, when set,
# run it (prlimit, say).
start_app() {
    local columns=${1:-80} rows=${2:-25} command word
    local -a words=(${launcher:-} "$bin" ${app_args:-})
    printf -v command 'ulimit -c 0; env TERM=%q LANG=%q %s' \
        "${term:-screen}" "${lang:-C.UTF-8}" "${app_env:-}"
    for word in "${words[@]}"; do command+=" $(printf %q "$word")"; done
    printf -v command '%s 2>%q; echo $? >%q' "$command" "$work/stderr" "$work/status.tmp"
    command+="; mv $(printf %q "$work/status.tmp") $(printf %q "$work/status"); sleep 600"
    tmux_ new-session -d -x "$columns" -y "$rows" -c "$work" "$command" || fail "tmux did not start"
    echo "$socket $(tmux_ display-message -p '#{pid} #{pane_pid}')" >>"$started"
}

keys() { tmux_ send-keys "$@"; }
text() { tmux_ send-keys -l "$1"; }

# The screen as text; with show_charsets=1 also the switches to and from the
# terminal's line-drawing set, as ^N and ^O.
screen() {
    if [ "${show_charsets:-}" = 1 ]; then tmux_ capture-pane -p -e | cat -v; else tmux_ capture-pane -p; fi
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

# watch_run KEY FRAME...: with golden/FRAME (the first) on the screen, KEY starts
# a run, which must show each FRAME in order, none missed, until the last one
# stands. Screens caught halfway through an update may come between them. Sets
# run_ms to the milliseconds from the key to the last FRAME.
watch_run() {
    local key=$1 got last start now n
    shift
    local -a names=("$@") want=() seen=()
    expect_screen "${names[0]}"
    for n in "${names[@]}"; do want+=("$(cat "$golden/$n.txt" 2>/dev/null)"); done
    [ "${UPDATE_GOLDEN:-}" = 1 ] && want[0]=$(screen)
    last=${want[0]} seen=("$last")
    local deadline=$((SECONDS + timeout_seconds)) quiet_since=${EPOCHREALTIME/./}
    start=${EPOCHREALTIME/./}
    keys "$key"
    while [ $SECONDS -lt $deadline ]; do
        got=$(screen)
        now=${EPOCHREALTIME/./}
        if [ "$got" != "$last" ]; then
            seen+=("$got") last=$got quiet_since=$now run_ms=$(((now - start) / 1000))
            [ "${UPDATE_GOLDEN:-}" != 1 ] && [ "$got" = "${want[-1]}" ] && break
        elif [ "${UPDATE_GOLDEN:-}" = 1 ] && [ $((now - quiet_since)) -gt 2000000 ]; then
            break  # two seconds without a change: the run is over
        fi
    done
    if [ "${UPDATE_GOLDEN:-}" = 1 ] && [ ${#seen[@]} = ${#names[@]} ]; then
        for ((n = 1; n < ${#names[@]}; ++n)); do printf '%s\n' "${seen[n]}" >"$golden/${names[n]}.txt"; done
        return
    fi
    local found=0
    for ((n = 0; n < ${#seen[@]}; ++n)); do
        [ $found -lt ${#names[@]} ] && [ "${seen[n]}" = "${want[found]}" ] && found=$((found + 1))
    done
    [ $found = ${#names[@]} ] && [ "${seen[-1]}" = "${want[-1]}" ] && return 0
    echo "FAIL: the run did not show ${names[found]} after ${names[*]:0:found}; it showed:"
    for ((n = 0; n < ${#seen[@]}; ++n)); do
        echo "--- screen $((n + 1)) (< ${names[found]}, > shown):"
        diff <(printf '%s\n' "${want[found]}") <(printf '%s\n' "${seen[n]}")
    done
    exit 1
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

# to_menu: passes the title and both help pages; past_title, with the title shown, the pages.
to_menu() {
    wait_for "Press any key to continue:"
    past_title
}
past_title() {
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
        read_stat "$stat" && [ "${stat_fields[1]}" = "$parent" ] && { echo "${stat//[!0-9]/}"; return; }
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
    runs=$((runs + 1))
    socket=$base/tmux-$BASHPID-$runs  # a server of its own: the old one may still be going
    rm -f "$work/status" "$work/stderr"
    start_app "$@"
}

# case_in_subshell COMMAND...: runs one case of a table in a subshell, which
# stops its own servers when it ends (a subshell does not inherit the EXIT trap)
# and fails when one of them left something behind.
case_in_subshell() {
    (
        started=$base/started.$BASHPID
        trap 'status=$?; stop_servers "$started" || status=1; exit $status' EXIT
        "$@"
    )
}
