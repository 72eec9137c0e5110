# Journey 1: the first start on a fresh support folder.
source "$(dirname "$0")/common.sh"
first_start
ls "$support" "$support/Preferences"
