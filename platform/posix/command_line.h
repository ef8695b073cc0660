// The command-line text the Linux entry hands to the viewer, formed from the
// program's arguments and the folder it was started from.
//
// The viewer takes its command line by its own rule (ReadCommandLinePath): at
// most a path buffer of it (519 bytes), nothing at all from a text under 3
// bytes, and every '"' dropped from a text that ends within its first 260
// bytes. The shell has already removed its own quotes, but a launcher may
// still wrap the path in double quotes, and a Linux file name may itself hold
// a '"'. The text formed here is the one that, put through the viewer's rule,
// becomes exactly the absolute path the user named.
#ifndef PIXAVEL_PLATFORM_POSIX_COMMAND_LINE_H
#define PIXAVEL_PLATFORM_POSIX_COMMAND_LINE_H

#include <string>

// Forms the viewer's command-line text from `arguments` (the arguments after
// the program's name, joined by single spaces) and `startFolder` (the
// absolute folder the program was started from; empty when it is unknown):
// - No arguments give the empty text: nothing is opened.
// - A text wrapped in double quotes (its first and last byte '"', at least 2
//   bytes) has those two quotes set aside, unless the text exactly as given
//   names something that exists, which is then taken literally. A lone pair
//   of quotes gives the empty text.
// - A relative path is anchored at the start folder with one '/'; with no
//   start folder it names nothing, and the text is empty.
// - A path the viewer would change gets a run of '/' where its last '/'
//   stands (Linux reads the run as one '/'): a path holding a '"' grows to
//   260 bytes, so that its quotes are kept; a path under 3 bytes ("/") grows
//   to 3, so that it is opened.
// Returns false, with the empty text, when the path is longer than 519 bytes:
// the viewer's buffer would cut it, and a cut path names another file.
bool FormCommandLineText(const std::string& arguments, const std::string& startFolder, std::string* text);

#endif
