// patterned_pictures.h - stand-ins for the seven pictures that exercise every
// branch of the drawing passes: black holes (transparency), luminance ramps
// (flare opacity) and text lines with markers of many lengths. Used by the
// bit-exactness guard and by the benchmarks when the art is not embedded.
#pragma once

// Replaces the seven picture resources of the headless machine.
void install_patterned_pictures();
// True when all seven pictures are embedded in the program.
bool embedded_pictures_present();
