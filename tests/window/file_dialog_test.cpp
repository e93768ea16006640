// The in-program file dialog: patterns, folder listings, and choosing, moving between folders,
// typing a name to save and cancelling through openFile with keys pushed into a real window.
#include "window/file_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/text.h"
#include "window_support.h"

namespace windowtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* HullFilter =
    "Корпус корабля (<плаз>.vsl)\1*.vsl\1Все файлы (<плаз>.*)\1*.*\1\1";

struct PatternCase {
    const char* name;
    const char* patterns;
    bool matches;
};

TEST(FileDialogTest, PatternsMatchLikeFileDialogs) {
    const PatternCase cases[] = {
        {"a.vsl", "*.vsl", true},
        {"ZARNIA.VSL", "*.vsl", true},  // letters regardless of case
        {"a.vsl.bak", "*.vsl", false},
        {"a.vil", "*.vsl", false},
        {"notes.txt", "*.vsl;*.txt", true},
        {"abc", "a?c", true},
        {"Жук.vsl", "???.vsl", true},  // "?" is one character, not one byte
        {"Жук.vsl", "??.vsl", false},
        {"noext", "*.*", true},  // every name
        {"a.vsl", "", true},
        {"hull_2.vsl", "hull*2*.v?l", true},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(matchesPattern(c.name, c.patterns), c.matches) << c.name << " ~ " << c.patterns;
}

// A folder with hulls, other files, a hidden file and two subfolders.
class DialogTest : public ::testing::Test {
  protected:
    DialogTest() : w(nullptr, 40, 40, 900, 700) {
        char pattern[] = "/tmp/zarnia_dialog_XXXXXX";
        folder = mkdtemp(pattern);
        for (const char* f : {"a.vsl", "B.VSL", "notes.txt", ".hidden.vsl", "sub/c.vsl",
                              "sub/d.txt", "sub2/e.vsl"}) {
            fs::create_directories((fs::path(folder) / f).parent_path());
            std::ofstream(fs::path(folder) / f) << "x\n";
        }
        installFileDialog(&w);
        SDL_SetModState(KMOD_NONE);
        drain();
    }
    ~DialogTest() override {
        setFileDialog(nullptr);
        fs::remove_all(folder);
    }

    std::string folder;
    Window w;
};

TEST_F(DialogTest, ListsTheParentSubfoldersAndMatchingFiles) {
    bool readable = false;
    auto entries = listFolder(folder, "*.vsl", &readable);
    EXPECT_TRUE(readable);
    std::vector<std::string> names;
    for (const FolderEntry& e : entries) names.push_back(e.name + (e.isFolder ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"../", "sub/", "sub2/", "B.VSL", "a.vsl"}));

    listFolder(folder + "/missing", "*", &readable);
    EXPECT_FALSE(readable);
    EXPECT_NE(listFolder("/", "*.vsl").front().name, std::string(".."));  // no parent at the root
}

TEST_F(DialogTest, MovesIntoASubfolderAndReturnsTheChosenPath) {
    // The focus starts on the first file; two up is "sub/".
    pushKey(w, SDLK_UP);
    pushKey(w, SDLK_UP);
    pushKey(w, SDLK_RETURN);
    // In sub: up to "..", back to the first folder, then into sub again and to its file.
    pushKey(w, SDLK_UP);
    pushKey(w, SDLK_RETURN);  // ".."
    pushKey(w, SDLK_UP);
    pushKey(w, SDLK_UP);
    pushKey(w, SDLK_RETURN);  // "sub/" again
    pushKey(w, SDLK_RETURN);  // its first file, c.vsl
    std::string name = folder + "/*.vsl";
    std::FILE* f = openFile(name, "r", "vsl", HullFilter, "?Корпус корабля");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(name, folder + "/sub/c.vsl");
}

TEST_F(DialogTest, SecondFilterShowsEveryFile) {
    // The type entry sits above the list: up from the first file, past the two folders and "..".
    for (int i = 0; i < 4; ++i) pushKey(w, SDLK_UP);
    pushKey(w, SDLK_RETURN);  // the next filter: every file
    pushKey(w, SDLK_DOWN);    // "..", "sub/", "sub2/", "B.VSL", "a.vsl", "notes.txt"
    for (int i = 0; i < 5; ++i) pushKey(w, SDLK_DOWN);
    pushKey(w, SDLK_RETURN);
    std::string name = folder + "/";
    std::FILE* f = openFile(name, "r", "vsl", HullFilter, "?");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(name, folder + "/notes.txt");
}

TEST_F(DialogTest, EscapeReturnsNothing) {
    pushKey(w, SDLK_ESCAPE);
    std::string name = folder + "/*.vsl";
    EXPECT_EQ(openFile(name, "r", "vsl", HullFilter, "?Корпус"), nullptr);
    EXPECT_EQ(name, folder + "/*.vsl");
}

TEST_F(DialogTest, SaveTakesATypedNameWithTheDefaultExtension) {
    // Saving starts on the name field, empty for a pattern.
    pushText(w, "новый");
    pushKey(w, SDLK_RETURN);
    std::string name = folder + "/*.vsl";
    std::FILE* f = openFile(name, "w", "vsl", HullFilter, "?Запись корпуса");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(name, folder + "/новый.vsl");
    EXPECT_TRUE(fs::exists(fs::path(folder) / "новый.vsl"));
}

TEST_F(DialogTest, ClosingTheWindowCancels) {
    pushWindowEvent(w, SDL_WINDOWEVENT_CLOSE);
    std::string name = folder + "/*.vsl";
    EXPECT_EQ(openFile(name, "r", "vsl", HullFilter, "?"), nullptr);
    EXPECT_EQ(w.window, nullptr);
}

}  // namespace
}  // namespace windowtest
