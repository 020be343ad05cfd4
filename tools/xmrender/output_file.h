// output_file.h - what xmrender needs of the system's files beyond standard
// C++: standard output that carries bytes as they are, a temporary file
// beside the output, and places in a file past 2 GiB. One source file per
// system, chosen when linking.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Makes standard output carry bytes unchanged (no line-end translation);
// false when it cannot.
bool output_make_stdout_binary();

// Creates a new file named path plus a unique ending, for writing, with the
// permissions a new file at path would get. Null (errno set) when it cannot;
// otherwise *temp_path names it.
FILE* output_create_temporary(const std::string& path, std::string* temp_path);

// Where the output is now, when it can be written again later at that place
// (a regular file not opened for appending); -1 when it cannot (a pipe, a
// terminal, appended output).
int64_t output_rewritable_position(FILE* file);

// Sets room aside on the disk for a new file that is about to be written
// to bytes bytes, so that its writes need not find the room block by block;
// the file's size stays what is written. A hint: where the system cannot,
// nothing happens.
void output_reserve(FILE* file, int64_t bytes);

// Moves to offset bytes from the file's start; false when it cannot.
bool output_seek(FILE* file, int64_t offset);
