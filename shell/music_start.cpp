// music_start.cpp - the shell's two calls into the music player: the song
// starts at step 6 of start-up and stops at the very end of the intro.
//
// The song is the embedded resource "MUSIC", read through the resource
// stream. Between the two calls it plays on the player's own mixing thread;
// the shell shares nothing with it.
#include "music/music.h"
#include "shell/shell.h"

static const int32_t MUSIC_RATE = 44100;

static Song* intro_song = nullptr;

bool start_music() {
    // The stream operations come first: the output refuses to open without them.
    use_resource_stream();
    if (!music_output_open(MUSIC_RATE)) return fatal_error("No sound support detected!");
    intro_song = song_load("MUSIC", nullptr);
    // The output stays open after this failure; the program ends anyway.
    if (!intro_song) return fatal_error("Error loading song!");
    song_play(intro_song);
    return true;
}

void stop_music() {
    if (intro_song) song_free(intro_song);
    // Forgotten once freed, so a second stop cannot free it twice.
    intro_song = nullptr;
    music_output_close();
}
