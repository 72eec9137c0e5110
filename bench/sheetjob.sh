# The sheet job both print benchmarks time, sourced by them:
# write_sheet_job DIR ROWS writes DIR/items.csv (ROWS rows of id, name and
# location, no heading line) and DIR/Sheet, a layout of 3 x 7 labels on A4
# (left 7.2 mm, top 15.1 mm, 66 x 38.1 mm labels: name in bold 11 pt,
# location in 9 pt, a Code 128 of the id with its text).
write_sheet_job() {
    local dir=$1 rows=$2 i cr=$'\r'
    for ((i = 1; i <= rows; i++)); do
        printf 'INV-%06d,Name%04d Drill,Loc%04d Store\r\n' "$i" "$i" "$i"
    done >"$dir/items.csv"
    {
        printf '%s' "<Label|T=15.1|L=7.2|A=3|D=7|W=66|H=38.1||~|PW=210|PH=297|False|>$cr"
        printf '%s' "<Vers=0>$cr<Title=Sheet>$cr<Header=0>$cr</Header>$cr"
        printf '%s' "<Text|X=3|Y=2|W=60|H=6|Data=~CSV Column Item 2~|Font=Arial|Size=11|Style=Bold|Align=Left|>$cr"
        printf '%s' "<Text|X=3|Y=9|W=60|H=5|Data=~CSV Column Item 3~|Font=Arial|Size=9|Style=|Align=Left|>$cr"
        printf '%s' "<Barcode|X=3|Y=16|W=100|H=18|Data=~CSV Column Item 1~|Type=Code 128|Width=57|Align=Left|Item=100|Humans=1|>$cr"
        printf '%s' "<Footer=0>$cr</Footer>$cr"
    } >"$dir/Sheet"
}
