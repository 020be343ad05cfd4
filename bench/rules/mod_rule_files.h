// mod_rule_files.h - the MOD rule files (mod_rule_files.cpp), written by
// rule_files beside the XM ones.
#pragma once

// Prints each MOD rule's name and summary.
void list_mod_rules();
// Writes FOLDER/NAME.mod for every MOD rule (or those whose name holds one
// of the words); returns how many. *failed is set when one cannot be written.
int write_mod_rules(const char* folder, int word_count, char** words, bool* failed);
