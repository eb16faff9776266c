# The Edit/Run screen at the default shape: drawing with the cursor, learning the
# pair, forgetting B and getting it back by running the network.
. "$(dirname "$0")/lib.sh"
start_app
to_menu
keys 5
expect_screen edit_default
keys Right Right + Down + Down + Left + b + Up + Right Right +
expect_screen edit_drawn
keys 1 6
expect_screen edit_b_zeroed
keys 4
expect_screen edit_recalled
keys Escape
expect_screen main_menu
keys 5
expect_screen edit_revisited
keys Escape
wait_for "Enter your choice:"
keys Escape
expect_exit 0
