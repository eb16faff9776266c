# Ctrl-C at the main menu ends the program at once with status 1 and leaves the
# screen as it was.
. "$(dirname "$0")/lib.sh"
start_app
to_menu
keys C-c
expect_exit 1
expect_screen menu_left   # the menu stays, the cursor behind the prompt
