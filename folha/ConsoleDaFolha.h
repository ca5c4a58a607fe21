// The command-line run's output: what the program tells on standard error
// besides its boxes (a bad option, the listed layouts), for scripts and for
// whoever started it from a console. A window program has no console of its
// own, so the one it was started from is borrowed for each line.
#pragma once

#include <string>

// Writes the line (UTF-8) to standard error when the program has one
// (started from a console or with its output redirected): a console gets its
// characters, a pipe or a file its UTF-8 bytes; nothing otherwise.
void EscreverNoConsole(const std::string& linha);
