# A terminal that shrinks below 80x25 while the program runs: a notice to enlarge
# it, the keys typed meanwhile kept, and once it fits again the screen as it was,
# then the keys acted on. A signal while the notice shows still ends the program.
. "$(dirname "$0")/lib.sh"

start_app
to_menu
keys 5 + Right +
expect_screen edit_drawn
tmux_ resize-window -x 60 -y 20
expect_screen notice_60x20
keys b + Down  # wait until the screen fits again
tmux_ resize-window -x 79 -y 30
expect_screen notice_79x30
tmux_ resize-window -x 80 -y 25
expect_screen edit_after_keys
tmux_ resize-window -x 100 -y 30  # larger is fine: the screen stays in the top-left corner
expect_screen edit_larger
tmux_ resize-window -x 80 -y 25
keys Escape
wait_for "Enter your choice:"
tmux_ resize-window -x 40 -y 10
wait_for "please enlarge it"
keys Escape  # quits only once the menu can be seen again
sleep 0.3
[ -f "$work/status" ] && fail "the program went on while the terminal was too small"
tmux_ resize-window -x 80 -y 25
expect_exit 0
expect_screen menu_left

# Shrunk during a run whose frames stand for a second each: the run waits with
# the notice and goes on once the terminal fits, then the keys typed meanwhile act.
app_args=--delay=1000 restart_app
to_menu
keys 5 + Right + b + Down + 1 6  # learn a pair, then forget B
wait_for "Vector A"
keys 4
tmux_ resize-window -x 60 -y 20
expect_screen notice_60x20
keys a Down +
tmux_ resize-window -x 80 -y 25
wait_for "*"  # the marker is back: the run is over
expect_screen run_after_keys
keys Escape
wait_for "Enter your choice:"
keys Escape
expect_exit 0

restart_app
to_menu
tmux_ resize-window -x 60 -y 20
wait_for "please enlarge it"
kill -s TERM "$(app_pid)"
expect_exit 143
expect_restored
