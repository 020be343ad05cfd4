#!/bin/sh
# A maker's folder checked as `make` checks it (scripts/check-assets with the
# embedder) before the build: each mistake fails with its own line naming the
# file, the line and what to do, several mistakes all in one run; a folder
# that leaves lines or files out takes them from assets/ and says so; the
# song's mode is chosen by what it uses; scripts/assets-info names the files.
# Every folder sits under a path with a space and accents.
#
#   kit_mistakes.sh EMBED SONG_CHECK XMRENDER SOURCE_DIR WORK
set -u
EMBED=$1 SONG_CHECK=$2 XMRENDER=$3 SOURCE=$4 WORK=$5/"kit mistakes Ü"
CHECK=$SOURCE/scripts/check-assets
INFO=$SOURCE/scripts/assets-info
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0
fail() {
    echo "$*" >&2
    failures=$((failures + 1))
}

# kit NAME LIST_TEXT: a folder "NAME folder" holding the list.
kit() {
    mkdir -p "$WORK/$1 folder"
    printf "$2" >"$WORK/$1 folder/resources.list"
}

# refused NAME PLATFORM PATTERN...: the check fails, and each pattern (grep
# -E) matches a line of its own of what it said, which is only the maker's
# lines: none from a build tool.
refused() {
    name=$1 platform=$2
    shift 2
    dir="$WORK/$name folder"
    if "$CHECK" "$dir" "$EMBED" "$platform" >"$WORK/$name.out" 2>"$WORK/$name.err"; then
        fail "$name: the check accepted it"
        return
    fi
    for pattern in "$@"; do
        grep -Eq -- "$pattern" "$WORK/$name.err" || fail "$name: no line matches \"$pattern\" in: $(cat "$WORK/$name.err")"
    done
    if grep -Eq "FAILED|ninja|CMake|Call Stack|embed:" "$WORK/$name.err"; then
        fail "$name: build-tool text around the message: $(cat "$WORK/$name.err")"
    fi
    [ "$(wc -l <"$WORK/$name.err")" -eq $# ] || fail "$name: $# lines expected: $(cat "$WORK/$name.err")"
    echo "$name: $(cat "$WORK/$name.err")"
}

# --- Mistakes, one a case ------------------------------------------------

kit missing_file 'LOGO BITMAP logo.png\n'
refused missing_file linux "resources.list:1: LOGO: no file logo.png in .*missing_file folder: put the file there, or mend its name"

kit case_hint 'title Hint\nLOGO BITMAP logo.png\n'
cp "$SOURCE/tests/assets/kit/logo.png" "$WORK/case_hint folder/Logo.png"
refused case_hint linux "resources.list:2: LOGO: no file logo.png in .*, but there is Logo.png \\(the names differ in case\\): write Logo.png on this line"

refused no_folder linux "ASSETS=.*no_folder folder: no such folder"

mkdir -p "$WORK/no_list folder"
refused no_list linux "ASSETS=.*no_list folder: the folder holds no resources.list; start one with cp assets/resources.list"

kit tab 'TEXT BITMAP scroller.txt\n'
printf 'fine\nkeys:\tspace\n' >"$WORK/tab folder/scroller.txt"
refused tab linux "tab folder/scroller.txt:2: a tab \\(column 6\\).*use spaces instead"

kit s3m_song 'MUSIC RCDATA song.s3m\n'
# A Scream Tracker 3 module: its tag at byte 44.
head -c 44 /dev/zero >"$WORK/s3m_song folder/song.s3m"
printf 'SCRM' >>"$WORK/s3m_song folder/song.s3m"
head -c 2000 /dev/zero >>"$WORK/s3m_song folder/song.s3m"
refused s3m_song linux "song.s3m \\(MUSIC\\): a Scream Tracker 3 \\(S3M\\) song, not an XM or MOD song; the intro plays XM \\(Extended Module\\) and MOD \\(ProTracker\\) songs only: save it as .xm or .mod"
# A MOD whose tag names no channels: the player's reason.
kit no_channel_mod 'MUSIC RCDATA song.mod\n'
head -c 1080 /dev/zero >"$WORK/no_channel_mod folder/song.mod"
printf '0CHN' >>"$WORK/no_channel_mod folder/song.mod"
refused no_channel_mod linux "song.mod \\(MUSIC\\): the player cannot load the song: MOD song with 0 channels \\(1 to [0-9]+ allowed\\)"

kit cut_short 'MUSIC RCDATA song.xm\n'
head -c 20000 "$SOURCE/assets/music.xm" >"$WORK/cut_short folder/song.xm"
refused cut_short linux "song.xm \\(MUSIC\\): the song is cut short: its sample data ends early, at least [0-9]+ bytes are missing \\(the file holds 20000\\)"

kit refused_song 'MUSIC RCDATA song.xm\n'
printf 'Extended Module: and nothing after' >"$WORK/refused_song folder/song.xm"
refused refused_song linux "song.xm \\(MUSIC\\): the player cannot load the song: header size beyond the end of the file"

kit too_large 'MUSIC RCDATA song.xm\n'
# Sparse: the size is refused before a byte is read.
truncate -s 300M "$WORK/too_large folder/song.xm"
refused too_large web "song.xm \\(MUSIC\\): 314572800 bytes, more than the 268435456 a song can have in the web intro"

kit unknown_name 'LOG0 BITMAP logo.bmp\n'
refused unknown_name linux "resources.list:1: LOG0 is not one of the intro's resources \\(MUSIC, TEXTURE, LOGO"

kit no_latin 'title 日本のイントロ\n'
refused no_latin linux "resources.list:1: the title has no Latin letter or digit to name the files by; add a line \"name NAME\""

kit bad_version 'version 2\n'
refused bad_version linux "resources.list:1: version is three numbers, X.Y.Z \\(not \"2\"\\)"

# Several at once: every one named in the one run.
kit several 'title Several\nLOGO BITMAP logo.png\nTEXT BITMAP scroller.txt\nMUSIC RCDATA song.xm\nLENS BITMAP lens.png\n'
printf 'a\tb\n' >"$WORK/several folder/scroller.txt"
head -c 20000 "$SOURCE/assets/music.xm" >"$WORK/several folder/song.xm"
refused several linux "resources.list:2: LOGO: no file logo.png" "scroller.txt:1: a tab" "song.xm \\(MUSIC\\): the song is cut short" \
    "resources.list:5: LENS: no file lens.png"

# --- What passes ---------------------------------------------------------

# passes NAME: the check passes; its notes are in $WORK/NAME.out.
passes() {
    if ! "$CHECK" "$WORK/$1 folder" "$EMBED" linux >"$WORK/$1.out" 2>"$WORK/$1.err"; then
        fail "$1: refused: $(cat "$WORK/$1.err")"
        return 1
    fi
}

# Lines and files left out: one line per picture (and the song) from assets/.
kit left_out 'title Left Out\nLOGO BITMAP logo.bmp\n'
if passes left_out; then
    for name in MUSIC TEXTURE LENS TEXT RAHMEN HERZ FPS IDI_MAIN_ICON; do
        grep -q "resources.list: no $name line, so the default $name: .*/assets/" "$WORK/left_out.out" ||
            fail "left_out: no line says $name is the default's: $(cat "$WORK/left_out.out")"
    done
    grep -q "resources.list:2: LOGO: no logo.bmp in .*left_out folder, so the default one: .*/assets/logo.bmp" \
        "$WORK/left_out.out" || fail "left_out: no line says the logo's file is the default's: $(cat "$WORK/left_out.out")"
    # The table is the default assets' own, with the kit's title first.
    "$EMBED" --defaults "$SOURCE/assets/resources.list" "$WORK/left_out folder/resources.list" "$WORK/left_out.cpp"
    "$EMBED" "$SOURCE/assets/resources.list" "$WORK/assets.cpp"
    grep -q '"TITLE", resource_0, 8}' "$WORK/left_out.cpp" || fail "left_out: no TITLE first in its table"
    for name in MUSIC TEXTURE LOGO LENS TEXT RAHMEN HERZ FPS IDI_MAIN_ICON; do
        a=$(grep -o "\"$name\", resource_[0-9]*, [0-9]*" "$WORK/left_out.cpp" | sed 's/resource_[0-9]*//')
        b=$(grep -o "\"$name\", resource_[0-9]*, [0-9]*" "$WORK/assets.cpp" | sed 's/resource_[0-9]*//')
        [ -n "$a" ] && [ "$a" = "$b" ] || fail "left_out: $name is \"$a\", the default's \"$b\""
    done
fi

# music-mode auto: the project's song stays in the default mode (no
# MUSIC_MODE resource); a song with vibrato plays in complete mode; the
# line naming the maker's own list either way.
kit auto_default 'MUSIC RCDATA song.xm\n'
cp "$SOURCE/assets/music.xm" "$WORK/auto_default folder/song.xm"
if passes auto_default; then
    grep -q "auto_default folder/resources.list: music-mode auto: .*song.xm plays as written in the default mode" \
        "$WORK/auto_default.out" || fail "auto_default: $(cat "$WORK/auto_default.out")"
    "$EMBED" --defaults "$SOURCE/assets/resources.list" "$WORK/auto_default folder/resources.list" "$WORK/auto_default.cpp"
    ! grep -q MUSIC_MODE "$WORK/auto_default.cpp" || fail "auto_default: a MUSIC_MODE resource"
fi
kit auto_complete 'MUSIC RCDATA song.xm\n'
"$SONG_CHECK" vibrato-fixture "$WORK/auto_complete folder/song.xm"
if passes auto_complete; then
    grep -q "auto_complete folder/resources.list: music-mode auto: .*song.xm uses 1 thing the default mode leaves out (effect 4 (vibrato)), so the intro plays it in complete mode" \
        "$WORK/auto_complete.out" || fail "auto_complete: $(cat "$WORK/auto_complete.out")"
    [ "$(wc -l <"$WORK/auto_complete.out")" -eq 9 ] || fail "auto_complete: not one line for the mode: $(cat "$WORK/auto_complete.out")"
    "$EMBED" --defaults "$SOURCE/assets/resources.list" "$WORK/auto_complete folder/resources.list" "$WORK/auto_complete.cpp"
    grep -q '"MUSIC_MODE", resource_0, 8}' "$WORK/auto_complete.cpp" || fail "auto_complete: no MUSIC_MODE complete"
fi
# A MOD song plays in complete mode, as ProTracker plays it, whatever the
# music-mode line says.
for setting in auto default; do
    kit mod_$setting "music-mode $setting\nMUSIC RCDATA song.mod\n"
    "$SONG_CHECK" mod-fixture "$WORK/mod_$setting folder/song.mod"
    if passes mod_$setting; then
        grep -Eq "mod_$setting folder/resources.list:1: music-mode $setting: .*song.mod is a MOD song.* plays (it )?in complete mode, as ProTracker plays it" \
            "$WORK/mod_$setting.out" || fail "mod_$setting: $(cat "$WORK/mod_$setting.out")"
        "$EMBED" --defaults "$SOURCE/assets/resources.list" "$WORK/mod_$setting folder/resources.list" "$WORK/mod_$setting.cpp"
        grep -q '"MUSIC_MODE", resource_0, 8}' "$WORK/mod_$setting.cpp" || fail "mod_$setting: no MUSIC_MODE complete"
    fi
done
# The tests' kit, with no music-mode line, plays its song in complete mode.
"$EMBED" --defaults "$SOURCE/assets/resources.list" "$SOURCE/tests/assets/kit/resources.list" "$WORK/kit.cpp"
grep -q '"MUSIC_MODE", resource_[0-9]*, 8}' "$WORK/kit.cpp" && grep -q '^99,111,109,112,108,101,116,101,0};' "$WORK/kit.cpp" ||
    fail "tests/assets/kit: its song is not in complete mode"
# An explicit default keeps it, and says what is left out.
kit keep_default 'music-mode default\nMUSIC RCDATA song.xm\n'
cp "$WORK/auto_complete folder/song.xm" "$WORK/keep_default folder/song.xm"
if passes keep_default; then
    grep -q "keep_default folder/resources.list:1: music-mode default: the intro leaves out 1 thing" "$WORK/keep_default.out" ||
        fail "keep_default: $(cat "$WORK/keep_default.out")"
fi

# What even complete mode leaves out is said too.
kit unknown_effect 'MUSIC RCDATA song.xm\n'
"$SONG_CHECK" unknown-fixture "$WORK/unknown_effect folder/song.xm"
if passes unknown_effect; then
    grep -q "unknown_effect folder/resources.list: even complete mode leaves out 1 thing .*song.xm uses (effect I (unknown effect))" \
        "$WORK/unknown_effect.out" || fail "unknown_effect: $(cat "$WORK/unknown_effect.out")"
fi

# The player's --check names the shortfall of a song cut short.
"$XMRENDER" --check "$WORK/cut_short folder/song.xm" >"$WORK/cut_check.out" 2>&1
status=$?
[ $status -eq 3 ] && grep -q "sample data ends early: at least [0-9]* bytes are missing (the file is cut short)" "$WORK/cut_check.out" ||
    fail "xmrender --check on a song cut short: status $status, $(cat "$WORK/cut_check.out")"

# The files' name: the title in ASCII, or the name line.
# info NAME LIST_TEXT WANTED
info() {
    kit "$1" "$2"
    got=$("$INFO" "$WORK/$1 folder" name 2>&1)
    [ "$got" = "$3" ] || fail "assets-info name for $1: \"$got\", not \"$3\""
}
info cafe 'title Café Zürich Crew\n' cafe-zurich-crew
info ligatures 'title Œuvre Ærø – Łódź!\n' oeuvre-aero-lodz
info named 'title 日本のイントロ\nname nihon-intro\n' nihon-intro
info untitled '# nothing\n' brontavel-quorimanth
kit credits 'title T\nauthor Le Groupe & Co\ndescription First line.\ndescription Second, with  two spaces.\ngreetings A\ngreetings B C\n'
for pair in "author|Le Groupe & Co" "description|First line.
Second, with  two spaces." "greetings|A
B C"; do
    got=$("$INFO" "$WORK/credits folder" "${pair%%|*}")
    [ "$got" = "${pair#*|}" ] || fail "assets-info ${pair%%|*}: \"$got\""
done
[ -z "$("$INFO" "$WORK/untitled folder" author)" ] || fail "assets-info author without a line is not empty"
kit bad_name 'name my intro\n'
"$INFO" "$WORK/bad_name folder" name >/dev/null 2>"$WORK/bad_name.err" && fail "bad_name: accepted"
grep -q "resources.list:1: the name \"my intro\" names files: use letters" "$WORK/bad_name.err" ||
    fail "bad_name: $(cat "$WORK/bad_name.err")"

[ $failures -eq 0 ] || exit 1
rm -rf "$WORK"
