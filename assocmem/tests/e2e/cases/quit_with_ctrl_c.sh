# Ctrl-C at the main menu ends the program at once with status 1.
. "$(dirname "$0")/../lib.sh"
start_app
to_menu
keys C-c
expect_exit 1
