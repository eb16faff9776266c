# ESC at the main menu ends the program with status 0, leaving the menu on the screen.
. "$(dirname "$0")/lib.sh"
start_app
to_menu
keys Escape
expect_exit 0
expect_screen menu_left   # the menu stays, the cursor behind the prompt
