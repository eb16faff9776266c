# ESC at the main menu ends the program with status 0.
. "$(dirname "$0")/../lib.sh"
start_app
to_menu
keys Escape
expect_exit 0
