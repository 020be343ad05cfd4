// xm_commands.h - the XM format's command table: every effect and
// volume-column command, and what each column plays of it.
#pragma once

#include "music/playback_profile.h"

// The XM format's effects by number (0-9, then A-Z) and its volume-column
// commands by their high digit, the default and complete columns side by
// side.
extern const CommandRule XM_EFFECTS[EFFECT_KINDS];
extern const CommandRule XM_VOLUME_COMMANDS[VOLUME_KINDS];
