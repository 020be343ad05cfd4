// system_wave_elsewhere.cpp - the renderer on Linux, which is linked
// statically and so cannot load SDL: it plays nothing itself, and --play
// runs xmrender-play, the same program linked with SDL, from the folder it
// was started from. (Loading SDL and the libraries behind it at every start
// would cost a render a good part of its time.)
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tools/xmrender/system_wave.h"

bool system_wave_prepare(const char** why) {
    *why = "this xmrender plays through xmrender-play";
    return false;
}

void system_wave_release() {}

const char* system_wave_open_failure() { return "no sound device"; }

bool play_elsewhere(char** argv) {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string player = "xmrender-play";
    if (length > 0) {
        std::string path(self, static_cast<size_t>(length));
        size_t slash = path.rfind('/');
        player = path.substr(0, slash + 1) + player;
    }
    argv[0] = player.data();
    execv(player.c_str(), argv);
    fprintf(stderr, "xmrender: no sound device: %s: %s\n", player.c_str(), strerror(errno));
    return true;
}
