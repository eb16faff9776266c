# A small shape set on the parameters screen, its Edit/Run screen, and the
# complement and zero commands.
. "$(dirname "$0")/lib.sh"
start_app
to_menu
keys 1
for entry in "1 5" "2 3" "3 2" "4 4"; do
    text "$entry"; keys Enter
done
wait_for "Total B array size =           8"
keys Escape
wait_for "Enter your choice:"
keys 5
expect_screen edit_small
keys 8 b Down Down + Right
expect_screen edit_small_complemented
keys 7
expect_screen edit_small_zeroed
keys Escape
wait_for "Enter your choice:"
keys 6
expect_exit 0
