# Journey 2: a new item, user and location through the details pages.
source "$(dirname "$0")/common.sh"
first_start
add_records
items -line "SELECT * FROM items WHERE itemfield0 <> '*****'" | grep -v '= $'
users -line "SELECT * FROM users WHERE userfield0 <> '*****'" | grep -v '= $'
