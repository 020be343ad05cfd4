// sdl_release_glibc.cpp - linked only into the Linux release's programs
// (STATIC_SDL), which must start on glibc 2.35 (Ubuntu 22.04). The C++
// runtime linked into them refers to arc4random (its random_device, which
// nothing here uses), and glibc has that only from 2.36: this one, from the
// kernel's getrandom (glibc 2.25), takes its place, so the programs ask for
// no newer glibc.
#include <cerrno>
#include <cstdint>
#include <sys/random.h>

extern "C" uint32_t arc4random() {
    uint32_t value = 0;
    ssize_t got;
    do {
        got = getrandom(&value, sizeof value, 0);
    } while (got < 0 && errno == EINTR);
    return value;
}
