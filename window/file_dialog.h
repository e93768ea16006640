// The in-program file dialog: a text menu in one of the program's windows that lists a folder's
// files matching the filter, with the folder's subfolders and its parent to move through. Enter
// (or a blank, or a left click) chooses, Escape cancels. It answers openFile's questions.
#pragma once

#include <string>
#include <vector>

namespace zarnia {

class Window;

// One entry of a folder's listing.
struct FolderEntry {
    std::string name;  // file or folder name; ".." is the parent
    bool isFolder = false;
};

// Whether the name matches one of the ";"-separated patterns: "*" any run of characters, "?" one
// character; letters compared regardless of case, as file dialogs do. An empty pattern list
// matches every name.
bool matchesPattern(const std::string& name, const std::string& patterns);

// What the dialog lists for a folder: the parent "..", then the subfolders, then the files that
// match the patterns; each group sorted by name, hidden entries (names beginning with ".") left
// out. readable, when given, tells whether the folder could be read.
std::vector<FolderEntry> listFolder(const std::string& folder, const std::string& patterns,
                                    bool* readable = nullptr);

// The dialog (of the FileDialog kind): starts in the folder of name (the working folder when
// name has none), with the first pattern of filter or, without one, the file-name part of name
// when it holds wildcards. For save, a name can also be typed; a typed name without extension
// gets defaultExtension. Returns true and sets name to the chosen path; false when cancelled, when
// the window closes, or when no window is open.
bool chooseFile(std::string& name, bool save, const char* title, const char* defaultExtension,
                const char* filter);

// Installs chooseFile as openFile's dialog, shown in window; null shows it in the first open
// window at the time of asking.
void installFileDialog(Window* window);

}  // namespace zarnia
