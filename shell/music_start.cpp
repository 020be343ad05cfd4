// music_start.cpp - the shell's two calls into the music player: the song
// starts at step 6 of start-up and stops at the very end of the intro.
//
// The song is the embedded resource "MUSIC", read through the resource
// stream. Between the two calls it plays on the player's own mixing thread;
// the shell shares nothing with it. The resource "MUSIC_MODE", when the
// assets carry it (the line "music-mode complete" in their list), holds the
// word that picks the player's mode; without it the song plays in the
// default mode.
#include <cstring>

#include "music/music.h"
#include "shell/shell.h"

static const int32_t MUSIC_RATE = 44100;

static Song* intro_song = nullptr;

static int32_t intro_music_mode() {
    const uint8_t* data = nullptr;
    size_t size = 0;
    static const char COMPLETE[] = "complete";
    if (!platform_resource_find("MUSIC_MODE", &data, &size)) return PLAY_DEFAULT;
    bool complete = size == sizeof COMPLETE - 1 && std::memcmp(data, COMPLETE, size) == 0;
    return complete ? PLAY_COMPLETE : PLAY_DEFAULT;
}

bool start_music() {
    // The stream operations come first: the output refuses to open without them.
    use_resource_stream();
    if (!music_output_open(MUSIC_RATE)) return fatal_error("No sound support detected!");
    intro_song = song_load("MUSIC", nullptr);
    // The output stays open after this failure; the program ends anyway.
    if (!intro_song) return fatal_error("Error loading song!");
    song_set_mode(intro_song, intro_music_mode());
    song_play(intro_song);
    return true;
}

void stop_music() {
    if (intro_song) song_free(intro_song);
    // Forgotten once freed, so a second stop cannot free it twice.
    intro_song = nullptr;
    music_output_close();
}
