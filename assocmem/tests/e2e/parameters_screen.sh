# The parameters screen, a rejected and an accepted value, and the refusal to
# leave while A is too large.
. "$(dirname "$0")/lib.sh"
start_app
to_menu
keys 1
expect_screen parameters
text "2 17"; keys Enter
expect_screen parameters_rejected
text "1 13"; keys Enter
expect_screen parameters_accepted
keys Escape
expect_screen parameters_too_large
text "1 12"; keys Enter
wait_for "Total A array size =           144"
keys Escape
expect_screen main_menu
keys 6
expect_exit 0
