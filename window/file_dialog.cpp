/*
 * Lets the user pick a file to open or name one to save by running a text menu repeatedly inside
 * an open window. Each pass lists the current folder, turns one page of it into menu items, waits
 * for an answer, and then either returns or changes the dialog state for the next pass. Folder,
 * filter, page and typed name live in that state, while the items and their texts are rebuilt on
 * every pass. The listing and the pattern matching need no window. installFileDialog stores the
 * window's identifier and registers chooseFile as the file dialog.
 */
#include "window/file_dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <system_error>

#include "console/text.h"
#include "window/font.h"
#include "window/place.h"
#include "window/platform.h"
#include "window/text_menu.h"

namespace zarnia {

namespace {

namespace fs = std::filesystem;

// The window the dialog appears in (its surface identifier; 0: the first open window).
std::uint32_t dialogWindowId = 0;

// Position of the dialog's panel in the window, in cells.
constexpr int DialogColumn = 2;
constexpr int DialogRow = 2;
// Entries of one page of the list. The menu's indices stay below 27, the code that Escape gives,
// so that a chosen entry is never taken for a cancel.
constexpr int MaxPageEntries = 18;
// Width of the list's fields in characters: at least this, at most what the window holds.
constexpr int MinFieldWidth = 24;
// The final width is stored in an 8-bit item field, so this limit has to stay below 256.
constexpr int MaxFieldWidth = 64;
// Width of the name field of a save dialog, and its buffer.
constexpr int NameFieldWidth = 40;
// Counted in bytes including the terminating zero: 255 bytes of name, where a Cyrillic letter
// takes two in UTF-8.
constexpr std::size_t NameCapacity = 256;
// The folder line shows at most this many characters of the path (its end).
constexpr int FolderLineChars = 60;

constexpr const char* OpenTitle = "Выбор файла";
constexpr const char* SaveTitle = "Запись файла";
constexpr const char* FolderLabel = "Папка: ";
constexpr const char* TypeLabel = "Тип: ";
constexpr const char* NameLabel = "Имя файла: %s";
constexpr const char* PreviousPage = "<< предыдущие";
constexpr const char* NextPage = ">> следующие";
constexpr const char* Unreadable = "Папка не читается";
constexpr const char* NothingFound = "Подходящих файлов нет";

// Folds ASCII letters alone. Bytes of other UTF-8 characters pass unchanged, so Cyrillic names
// match only in the same case.
unsigned char foldCase(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Glob matching of one pattern; "?" takes one whole UTF-8 character.
bool matchOne(const char* name, const char* pattern, const char* patternEnd) {
    // "*.*" is every name, with or without an extension.
    if (patternEnd - pattern == 3 && std::strncmp(pattern, "*.*", 3) == 0) return true;
    const char* starPattern = nullptr;  // after the last "*" seen
    const char* starName = nullptr;     // where that "*" stopped in the name
    while (*name) {
        // Tested before the literal comparison, so that a "*" in the name itself cannot use up the
        // wildcard. The star first takes nothing and grows on each later mismatch: for "a.b.txt"
        // and "*.txt" it takes "a", fails at "b" after the first dot, and ends up holding "a.b".
        if (pattern < patternEnd && *pattern == '*') {
            starPattern = ++pattern;
            starName = name;
            continue;
        }
        if (pattern < patternEnd && *pattern == '?') {
            name = decodeChar(name).next;
            ++pattern;
            continue;
        }
        if (pattern < patternEnd && foldCase(static_cast<unsigned char>(*pattern)) ==
                                        foldCase(static_cast<unsigned char>(*name))) {
            ++pattern;
            ++name;
            continue;
        }
        // Without an earlier "*" there is nothing to widen, so the first mismatch decides.
        if (!starPattern) return false;
        // Let the last "*" take one more character.
        pattern = starPattern;
        // Moves by a whole character, so that a following "?" never starts in the middle of a
        // UTF-8 sequence.
        name = starName = decodeChar(starName).next;
    }
    while (pattern < patternEnd && *pattern == '*') ++pattern;
    return pattern == patternEnd;
}

bool hasWildcards(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

// The dialog's state between two runs of its menu.
struct DialogState {
    fs::path folder;
    std::vector<FileFilter> filters;
    // Index into filters, used only when that list is not empty.
    std::size_t filter = 0;
    std::string fallbackPattern;  // when there are no filters
    int page = 0;
    char typedName[NameCapacity] = {};

    std::string patterns() const {
        return filters.empty() ? fallbackPattern : filters[filter].pattern;
    }
};

// The last characters of a long text, marked as cut.
std::string tail(const std::string& text, int chars) {
    // Lengths are in characters, not bytes: with 70 characters and a limit of 60, the kept part
    // starts at position 11.
    int n = charCount(text.c_str());
    if (n <= chars) return text;
    return std::string("…") + charAt(text.c_str(), n - chars + 1);
}

// Adds the default extension, given with or without its dot, when the name has none: "report" with
// "txt" or ".txt" becomes "report.txt". Any dot in the file part counts as an extension, so "v1.2"
// stays as it is.
std::string withExtension(std::string name, const char* extension) {
    if (!extension || !*extension) return name;
    if (std::strchr(fileNamePart(name.c_str()), '.')) return name;
    if (*extension != '.') name += '.';
    return name + extension;
}

// Looked up afresh on each pass of the dialog. If the remembered window has been closed, its
// identifier is no longer found and the first open window takes its place.
Window* dialogWindow() {
    if (dialogWindowId != 0) {
        if (Window* w = findWindow(dialogWindowId)) return w;
    }
    return firstWindow();
}

}  // namespace

// True when one of the patterns separated by semicolons matches. An empty list accepts every name,
// but empty pieces within a list are skipped, so ";" alone accepts none. For "*.a;*.b" the pieces
// are bytes 0–3 and 4–7; start then becomes 8, past the size of 7, and the loop ends.
bool matchesPattern(const std::string& name, const std::string& patterns) {
    if (patterns.empty()) return true;
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        if (end > start && matchOne(name.c_str(), patterns.c_str() + start, patterns.c_str() + end))
            return true;
        start = end + 1;
    }
    return false;
}

std::vector<FolderEntry> listFolder(const std::string& folder, const std::string& patterns,
                                    bool* readable) {
    std::vector<FolderEntry> folders, files;
    std::error_code error;
    fs::path where = folder.empty() ? fs::path(".") : fs::path(folder);
    fs::directory_iterator it(where, error);
    // Tells only whether the folder could be opened. An unreadable folder still gets its ".."
    // entry below, so the user can leave it.
    if (readable) *readable = !error;
    if (!error) {
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error) break;
            std::string name = it->path().filename().string();
            if (name.empty() || name[0] == '.') continue;
            // A separate error code keeps a failed query from ending the listing; an entry whose
            // kind cannot be determined is treated as a file and must match the patterns.
            std::error_code kindError;
            if (it->is_directory(kindError)) {
                folders.push_back({name, true});
            } else if (matchesPattern(name, patterns)) {
                files.push_back({name, false});
            }
        }
    }
    // Plain byte order: capitals come before small ASCII letters, and Cyrillic after both.
    auto byName = [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);

    std::vector<FolderEntry> entries;
    // Normalised first, so that "/." is recognised as the root, where ".." is left out. If the
    // absolute path cannot be found, ".." is offered anyway.
    fs::path absolute = fs::absolute(where, error).lexically_normal();
    if (error || absolute != absolute.root_path()) entries.push_back({"..", true});
    entries.insert(entries.end(), folders.begin(), folders.end());
    entries.insert(entries.end(), files.begin(), files.end());
    return entries;
}

// name is both the starting point and the result; it is written only just before returning true,
// so a cancel leaves it unchanged. A trailing slash or an existing folder sets the folder to list;
// otherwise the last part is a wildcard pattern, the proposed name when saving, or ignored when
// opening.
bool chooseFile(std::string& name, bool save, const char* title, const char* defaultExtension,
                const char* filter) {
    DialogState state;
    fs::path given(name);
    std::error_code error;
    if (!name.empty() && (name.back() == '/' || fs::is_directory(given, error))) {
        state.folder = given;
    } else {
        state.folder = given.parent_path();
        std::string part = given.filename().string();
        if (hasWildcards(part)) {
            state.fallbackPattern = part;
        } else if (save) {
            // Copies at most 255 bytes into a zeroed buffer, so the text stays terminated even
            // when cut.
            std::strncpy(state.typedName, part.c_str(), NameCapacity - 1);
        }
    }
    if (state.folder.empty()) state.folder = ".";
    state.filters = parseFileFilter(filter);
    // The default extension supplies a pattern only when neither filters nor wildcards in the name
    // do: "txt" and ".txt" both give "*.txt".
    if (state.filters.empty() && state.fallbackPattern.empty() && defaultExtension &&
        *defaultExtension) {
        state.fallbackPattern =
            std::string("*") + (*defaultExtension == '.' ? "" : ".") + defaultExtension;
    }
    const char* heading = title && *title ? title : (save ? SaveTitle : OpenTitle);
    int focusHint = -1;  // which entry to focus: −1 the first file

    for (;;) {
        Window* w = dialogWindow();
        if (!w) return false;

        bool readable = true;
        std::vector<FolderEntry> entries =
            listFolder(state.folder.string(), state.patterns(), &readable);
        // Texts first (their storage must not move), then the entries that point at them.
        std::deque<std::string> texts;
        std::vector<MenuItem> items;
        enum class Role { Text, Filter, Name, Previous, Next, Entry };
        std::vector<Role> roles;
        std::vector<int> entryOf;
        // Appends to items, roles and entryOf together, so that the menu's answer indexes all
        // three. step is the distance in rows from the previous item.
        auto add = [&](std::uint8_t step, std::uint8_t width, std::string text, Role role,
                       int entry = -1, void* value = nullptr, std::size_t capacity = 0) {
            texts.push_back(std::move(text));
            MenuItem item;
            item.row = step;
            item.width = width;
            // Stays valid because a deque's push_back leaves its existing strings in place; a
            // growing vector could move them, and with them the characters of short strings.
            item.text = texts.back().c_str();
            item.value = value;
            item.capacity = capacity;
            items.push_back(item);
            roles.push_back(role);
            entryOf.push_back(entry);
        };

        std::string shown = fs::absolute(state.folder, error).lexically_normal().string();
        if (error) shown = state.folder.string();
        add(1, 0, heading, Role::Text);
        add(1, 0, FolderLabel + tail(shown, FolderLineChars), Role::Text);
        // With a single filter there is nothing to switch to, so the line is left out.
        if (state.filters.size() > 1)
            add(1, 1, TypeLabel + state.filters[state.filter].description, Role::Filter);
        int nameItem = -1;
        if (save) {
            nameItem = static_cast<int>(items.size());
            add(1, NameFieldWidth, NameLabel, Role::Name, -1, state.typedName, NameCapacity);
        }

        // One page of the listing.
        int pages =
            std::max(1, (static_cast<int>(entries.size()) + MaxPageEntries - 1) / MaxPageEntries);
        // The page count is rounded up: 40 entries give (40 + 17) / 18 = 3 pages, the last holding
        // entries 36 to 39. The clamp is needed because the folder may have shrunk since the last
        // pass.
        state.page = std::clamp(state.page, 0, pages - 1);
        int first = state.page * MaxPageEntries;
        int last = std::min(static_cast<int>(entries.size()), first + MaxPageEntries);
        std::uint8_t step = 2;  // an empty line between the heading and the list
        if (state.page > 0) {
            add(step, 1, PreviousPage, Role::Previous);
            step = 1;
        }
        int firstEntryItem = static_cast<int>(items.size());
        int firstFileItem = -1;
        for (int i = first; i < last; ++i) {
            const FolderEntry& e = entries[static_cast<std::size_t>(i)];
            if (!e.isFolder && firstFileItem < 0) firstFileItem = static_cast<int>(items.size());
            // The slash is for display only; the choice goes back through entryOf to the bare
            // name.
            add(step, 1, e.isFolder ? e.name + "/" : e.name, Role::Entry, i);
            step = 1;
        }
        if (state.page + 1 < pages) add(1, 1, NextPage, Role::Next);
        if (!readable) {
            add(step, 0, Unreadable, Role::Text);
        } else if (firstFileItem < 0 && state.page + 1 == pages) {
            // Files sort after folders, so if the listing had a file, the last page would show
            // one.
            add(step, 0, NothingFound, Role::Text);
        }

        // Declared outside the block so that the menu is destroyed before the answer is acted on.
        int choice;
        {
            TextMenu menu(items.data(), static_cast<int>(items.size()), w, DialogColumn, DialogRow);
            // The list's fields share one width: the longest text, within what the window holds.
            const Font* f = menu.area().effectiveFont();
            int cw = f && f->charWidth > 0 ? f->charWidth : 10;
            // In a window 400 pixels wide with 10-pixel characters this is 40 − 2 − 4 = 34.
            int fits = std::max(MinFieldWidth, w->width / cw - DialogColumn - 4);
            int width = MinFieldWidth;
            for (std::size_t i = 0; i < items.size(); ++i)
                if (roles[i] != Role::Text && roles[i] != Role::Name)
                    width = std::max(width, charCount(items[i].text));
            width = std::min({width, fits, MaxFieldWidth});
            for (std::size_t i = 0; i < items.size(); ++i)
                if (roles[i] != Role::Text && roles[i] != Role::Name)
                    items[i].width = static_cast<std::uint8_t>(width);

            // The focus: where the user was, else the name to type, else the first file.
            int start = focusHint;
            if (start < 0) start = nameItem;
            if (start < 0) start = firstFileItem >= 0 ? firstFileItem : firstEntryItem;
            if (start >= static_cast<int>(items.size())) start = -1;
            choice = menu.answer(start);
        }
        // A hint serves one pass; the cases below set it again where the focus should stay.
        focusHint = -1;
        // 0 is the heading, which cannot be chosen: the window was closed.
        if (choice <= 0 || choice == KeyEscape || choice >= static_cast<int>(items.size()))
            return false;

        switch (roles[static_cast<std::size_t>(choice)]) {
            case Role::Filter:
                // Goes round the filters: with three, index 2 is followed by 0. Keeping the focus
                // here lets repeated presses step through them.
                state.filter = (state.filter + 1) % state.filters.size();
                state.page = 0;
                focusHint = choice;
                break;
            case Role::Name: {
                std::string typed = state.typedName;
                trimRight(typed);
                if (typed.empty()) {
                    focusHint = choice;
                    break;
                }
                // An absolute typed path replaces the folder, as the path operator defines;
                // otherwise the result is relative whenever the folder is.
                name = (state.folder / withExtension(typed, defaultExtension))
                           .lexically_normal()
                           .string();
                return true;
            }
            case Role::Previous:
                --state.page;
                break;
            case Role::Next:
                ++state.page;
                break;
            case Role::Entry: {
                const FolderEntry& e = entries[static_cast<std::size_t>(entryOf[choice])];
                if (e.isFolder) {
                    // Resolved on the text alone: "data/maps" with ".." gives "data/", and "."
                    // with ".." gives "..", so climbing above the starting folder works too.
                    state.folder = (state.folder / e.name).lexically_normal();
                    if (state.folder.empty()) state.folder = ".";
                    state.page = 0;
                    break;
                }
                // In a save dialog too, choosing a listed file returns it at once, without adding
                // the extension.
                name = (state.folder / e.name).lexically_normal().string();
                return true;
            }
            case Role::Text:
                break;
        }
    }
}

// A null window, or one without a surface, stores 0, which selects the first open window. Keeping
// an identifier instead of a pointer means that nothing dangles when the window closes.
void installFileDialog(Window* window) {
    dialogWindowId = window && window->surface() ? platform::surfaceId(window->surface()) : 0;
    setFileDialog(chooseFile);
}

}  // namespace zarnia
