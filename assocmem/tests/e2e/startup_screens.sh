# The title, both help pages and the main menu, then "6" quits with status 0.
. "$(dirname "$0")/lib.sh"
start_app
expect_screen title
keys x
expect_screen help_page_1
keys Enter
expect_screen help_page_2
keys Escape
expect_screen main_menu
keys 0 7 9 q Enter Up   # ignored: the menu stays as it is
sleep 0.3
expect_screen main_menu
keys 6
expect_exit 0
