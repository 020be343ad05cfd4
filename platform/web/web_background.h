// web_background.h - runs the page's background work (the music's mixing
// step) now, if there is any: after each flip and from the sound callback.
#pragma once

extern "C" void web_background_run();
