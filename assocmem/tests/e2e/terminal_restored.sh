# Every way out gives the terminal back as it was: quit, Ctrl-C at the menu and
# at a prompt, SIGTERM, SIGHUP, SIGINT and SIGQUIT from outside, each ending the
# program by that signal.
. "$(dirname "$0")/lib.sh"

start_app
to_menu
keys 6
expect_exit 0
expect_restored

restart_app
to_menu
keys C-c
expect_exit 1
expect_restored

restart_app
to_menu
keys 1
wait_for "separated by a blank space:"
keys 5 C-c   # the number after a selection is read with the platform's Ctrl-C in force
expect_exit 130
expect_restored

restart_app
to_menu
keys 5
wait_for "Vector A"
keys C-c     # nothing on the Edit/Run screen
sleep 0.3
wait_for "Vector A"
keys Escape
wait_for "Enter your choice:"
keys Escape
expect_exit 0

# A signal at the Edit/Run screen waiting for a key, and during a run whose frames
# stand for 5 s each: it acts at once there too, not after the run.
signal_status() { case $1 in TERM) echo 143 ;; HUP) echo 129 ;; INT) echo 130 ;; QUIT) echo 131 ;; esac; }
for signal in TERM HUP INT QUIT; do
    restart_app
    to_menu
    keys 5
    wait_for "Vector A"
    kill -s $signal "$(app_pid)"
    expect_exit "$(signal_status $signal)"
    expect_restored

    app_args=--delay=5000 restart_app
    to_menu
    keys 5
    wait_for "Vector A"
    keys 4
    deadline=$((SECONDS + timeout_seconds))
    while screen | grep -qF '*'; do  # the marker is gone while the run is under way
        [ $SECONDS -lt $deadline ] || fail "the run did not start"
        sleep 0.05
    done
    sent=$SECONDS
    kill -s $signal "$(app_pid)"
    expect_exit "$(signal_status $signal)"
    [ $((SECONDS - sent)) -le 2 ] || fail "SIG$signal waited for the run's frames"
    expect_restored
done
