// main.cpp - the program's entry: no arguments are read.
#include "shell/shell.h"

int main() { return app_main(); }
