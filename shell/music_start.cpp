// music_start.cpp - the shell's two calls into the music player.
// The intro's song arrives with the audio output; until then the intro is silent.
#include "shell/shell.h"

bool start_music() { return true; }

void stop_music() {}
