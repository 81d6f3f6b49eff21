#pragma once

// The shell binding of lesson files made real on a freedesktop desktop. The registry store
// holds the binding as the Windows shell reads it (".lek" -> class -> type name, icon and
// open command); these functions mirror that into the files desktops read: a shared-mime-info
// package for *.lek, a desktop entry that opens a lesson file with the program, an icon, and
// the default-application line in mimeapps.list.

#include <string>

inline constexpr const char *kLekMimeType = "application/x-merkwerk-lektion";
inline constexpr const char *kLekDesktopId = "merkwerk-lektion.desktop";
// What the Debian package installs below /usr/share for every user.
inline constexpr const char *kSystemDesktopId = "merkwerk.desktop";
inline constexpr const char *kSystemMimePackage = "merkwerk.xml";

// Brings the desktop's files in line with the ".lek" binding in the registry store: writes
// them while the binding is complete, removes them when it is gone, together with the folders
// and the mimeapps.list the program made for them and that hold nothing else. Only a file
// whose contents differ is touched, and the desktop's caches are refreshed
// (update-mime-database, update-desktop-database, started directly when installed, their
// output discarded) only for what changed. A program path that is not plain printable UTF-8
// is named through a link in $XDG_DATA_HOME/merkwerk/. The default-application line is
// written only once the desktop entry it names is there. Where a system folder
// ($XDG_DATA_DIRS) holds the package's MIME package for the type and its desktop entry
// starting this same program, the user's own MIME package, icon and desktop entry are not
// made (and go when there): the default-application line names the system's entry. Failed: a file the binding
// needs could not be written; what was written stays, no folder made for the failed file is left, the store
// stays the truth and the next call tries again.
enum class TMirror { Unchanged, Changed, Failed };
TMirror MirrorLekBinding();

// One argument of a desktop entry's Exec line: quoted, with the characters the desktop entry
// rules reserve escaped, "%" doubled, and the backslashes of the result escaped once more for
// the string value the line is.
std::string DesktopExecArgument(const std::string &arg);
