// A working folder of the test's own that holds the show's words (laser.txt
// and scroller.txt from the source tree), for the tests and benchmarks that
// run the real script: the show reads them from the working directory.
//
//     folder.Enter("jumps");  // SetUp: made, filled, and the working directory
//     folder.Leave();         // TearDown: the previous directory, the folder gone
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

class ShowFolder {
public:
    void Enter(const std::string& name) {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / ("lumivane_" + name + "_" + std::to_string(getpid()));
        fs::create_directories(dir);
        for (const char* text : {"laser.txt", "scroller.txt"})
            fs::copy_file(fs::path(LUMIVANE_SOURCE_DIR) / text, dir / text, fs::copy_options::overwrite_existing);
        previous = fs::current_path();
        fs::current_path(dir);
    }
    void Leave() {
        if (dir.empty()) return;
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
        dir.clear();
    }
    bool Entered() const { return !dir.empty(); }

private:
    std::filesystem::path dir, previous;
};
