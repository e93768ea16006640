// A folder whose files can hold only a few kilobytes, for runs of the program on a full disk: a
// tmpfs of that size mounted on it where the tests may mount one (as root on most machines), and
// otherwise a file-size limit put on the program run there (ulimit -f, with SIGXFSZ ignored, so a
// write beyond it fails with EFBIG as a write to a full disk fails with ENOSPC).
#pragma once

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scratch.h"

class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& path, int kilobytes = 64)
        : path_(path), kilobytes_(kilobytes) {
        std::filesystem::create_directories(path_);
        std::string mount = "mount -t tmpfs -o size=" + std::to_string(kilobytes) +
                            "k zarnia-test '" + path_ + "' > /dev/null 2>&1";
        mounted_ = std::system(mount.c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) std::system(("umount '" + path_ + "' > /dev/null 2>&1").c_str());
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    std::string operator/(const std::string& file) const { return path_ + "/" + file; }
    bool mounted() const { return mounted_; }
    // What a write beyond the room fails with.
    int writeError() const { return mounted_ ? ENOSPC : EFBIG; }

    // Runs the program with args (a shell fragment; quote file names with single quotes) under
    // the limit, its output and error stream into the files given (which should lie elsewhere).
    // Returns the exit code, or 128 + the signal that ended it.
    int run(const std::string& args, const std::string& out, const std::string& err) const {
        std::string program = std::string(ZARNIA_BINARY) + " " + args;
        if (!mounted_)
            program = "trap '' XFSZ; ulimit -f " + std::to_string(kilobytes_) + "; exec " + program;
        std::string command =
            "bash -c \"" + program + "\" > '" + out + "' 2> '" + err + "'";
        int status = std::system(command.c_str());
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    }

private:
    std::string path_;
    int kilobytes_;
    bool mounted_ = false;
};
