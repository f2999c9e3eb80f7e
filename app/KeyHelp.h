#pragma once
// The key table (app/KeyTable.h) as people read it: in `--help`, in the
// manual page and in the README, each made from the table here so that they
// all say the same.

#include "app/KeyTable.h"

#include <string>

namespace app {

// The keys of one line of the help: "Space, k", "Left / Right", "0-9".
std::string keyLabel(const KeyHelpLine& line);

// "  Space, k       pause ...", a line each, wrapped within 80 columns.
std::string keysForHelp();
// A Markdown table: "| key | does |" and a row per line.
std::string keysAsMarkdown();
// The entries of a manual page's KEYS section: ".TP", the keys in bold, what
// they do as a sentence.
std::string keysAsRoff();

} // namespace app
