// xm_commands.cpp - every command of the XM format, and what each way of
// playing it plays, side by side: the default profile plays the intro's own
// subset, complete mode the whole format. A command a column leaves out is
// read with its cell and does nothing; --check names it by the name here.
#include "music/xm_commands.h"

static const char UNKNOWN_EFFECT[] = "unknown effect";

// Effects by number: 0-9, then the letters A-Z from 10 on.
const CommandRule XM_EFFECTS[EFFECT_KINDS] = {
    //  name                                            default   complete
    {"arpeggio",                                        {PLAYS,    PLAYS}},    // 0
    {"portamento up",                                   {LEFT_OUT, PLAYS}},    // 1
    {"portamento down",                                 {LEFT_OUT, PLAYS}},    // 2
    {"tone portamento: the sample restarts at the old pitch, nothing slides",
                                                        {LEFT_OUT, PLAYS}},    // 3
    {"vibrato",                                         {LEFT_OUT, PLAYS}},    // 4
    {"tone portamento with volume slide: the sample restarts at the old pitch, nothing slides",
                                                        {LEFT_OUT, PLAYS}},    // 5
    {"vibrato with volume slide",                       {LEFT_OUT, PLAYS}},    // 6
    {"tremolo",                                         {LEFT_OUT, PLAYS}},    // 7
    {"set panning",                                     {LEFT_OUT, PLAYS}},    // 8
    {"sample offset",                                   {PLAYS,    PLAYS}},    // 9
    {"volume slide",                                    {LEFT_OUT, PLAYS}},    // A
    {"position jump",                                   {LEFT_OUT, PLAYS}},    // B
    {"set volume",                                      {PLAYS,    PLAYS}},    // C
    {"pattern break",                                   {LEFT_OUT, PLAYS}},    // D
    {"extended command",                                {LEFT_OUT, PLAYS}},    // E
    {"speed and tempo",                                 {PLAYS,    PLAYS}},    // F
    {"set global volume",                               {LEFT_OUT, PLAYS}},    // G
    {"global volume slide",                             {LEFT_OUT, PLAYS}},    // H
    {UNKNOWN_EFFECT,                                    {LEFT_OUT, LEFT_OUT}}, // I
    {UNKNOWN_EFFECT,                                    {LEFT_OUT, LEFT_OUT}}, // J
    {"key-off",                                         {PLAYS,    PLAYS}},    // K
    {"set envelope position",                           {LEFT_OUT, PLAYS}},    // L
    {UNKNOWN_EFFECT,                                    {LEFT_OUT, LEFT_OUT}}, // M
    {UNKNOWN_EFFECT,                                    {LEFT_OUT, LEFT_OUT}}, // N
    {UNKNOWN_EFFECT,                                    {LEFT_OUT, LEFT_OUT}}, // O
    {"panning slide",                                   {LEFT_OUT, PLAYS}},    // P
    {UNKNOWN_EFFECT,                                    {LEFT_OUT, LEFT_OUT}}, // Q
    {"multi retrig",                                    {LEFT_OUT, PLAYS}},    // R
    {UNKNOWN_EFFECT,                                    {LEFT_OUT, LEFT_OUT}}, // S
    {"tremor",                                          {LEFT_OUT, PLAYS}},    // T
    {UNKNOWN_EFFECT,                                    {LEFT_OUT, LEFT_OUT}}, // U
    {UNKNOWN_EFFECT,                                    {LEFT_OUT, LEFT_OUT}}, // V
    {UNKNOWN_EFFECT,                                    {LEFT_OUT, LEFT_OUT}}, // W
    {"extra fine portamento",                           {LEFT_OUT, PLAYS}},    // X
    {UNKNOWN_EFFECT,                                    {LEFT_OUT, LEFT_OUT}}, // Y
    {UNKNOWN_EFFECT,                                    {LEFT_OUT, LEFT_OUT}}, // Z
};

// Volume-column commands by their high digit.
const CommandRule XM_VOLUME_COMMANDS[VOLUME_KINDS] = {
    //  name                       default   complete
    {"nothing",                    {PLAYS,    PLAYS}}, // 0x
    {"set volume",                 {PLAYS,    PLAYS}}, // 1x to 4x
    {"set volume",                 {PLAYS,    PLAYS}},
    {"set volume",                 {PLAYS,    PLAYS}},
    {"set volume",                 {PLAYS,    PLAYS}},
    {"set volume 64",              {PLAYS,    PLAYS}}, // 5x: 0x50 is volume 64; above it nothing, as in the format
    {"volume slide down",          {PLAYS,    PLAYS}}, // 6x
    {"volume slide up",            {PLAYS,    PLAYS}}, // 7x
    {"fine volume down",           {PLAYS,    PLAYS}}, // 8x
    {"fine volume up",             {PLAYS,    PLAYS}}, // 9x
    {"set vibrato speed",          {LEFT_OUT, PLAYS}}, // Ax
    {"vibrato",                    {LEFT_OUT, PLAYS}}, // Bx
    {"set panning",                {PLAYS,    PLAYS}}, // Cx
    {"panning slide left",         {PLAYS,    PLAYS}}, // Dx
    {"panning slide right",        {PLAYS,    PLAYS}}, // Ex
    // A note beside Fx changes the pitch without restarting the sample (in
    // the default profile it jumps there; complete mode slides).
    {"tone portamento",            {PLAYS,    PLAYS}}, // Fx
};
