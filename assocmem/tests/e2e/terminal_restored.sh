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

for signal in TERM HUP INT QUIT; do
    restart_app
    to_menu
    keys 5
    wait_for "Vector A"
    kill -s $signal "$(app_pid)"
    case $signal in TERM) status=143 ;; HUP) status=129 ;; INT) status=130 ;; QUIT) status=131 ;; esac
    expect_exit $status
    expect_restored
done
