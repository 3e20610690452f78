// The browser build's resources: embed_resources --blob puts every file of
// the manifest into one blob, and the table it writes must find each file's
// bytes there, aligned, with the zero byte after them that text resources
// rely on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include "tests/file_bytes.h"

namespace fs = std::filesystem;

TEST(EmbedBlob, TheTableFindsEveryFilesBytesAlignedAndZeroTerminated) {
    const fs::path dir = fs::temp_directory_path() / ("lumivane_blob_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    // Sizes that leave the next file's start to the alignment: 1, 17 and 0 bytes.
    const std::string files[3] = {"A", std::string(16, 'b') + "c", ""};
    std::ofstream(dir / "one.txt", std::ios::binary) << files[0];
    std::ofstream(dir / "two.bin", std::ios::binary) << files[1];
    std::ofstream(dir / "empty", std::ios::binary) << files[2];
    std::ofstream(dir / "list.manifest") << "101 RCDATA Data\\One.txt one.txt\n"
                                            "124 MUSIC Data\\Two.bin two.bin\n"
                                            "7 RCDATA Data\\Empty empty\n";
    const std::string command = std::string(LUMIVANE_EMBED_EXE) + " --blob " + (dir / "list.manifest").string() + " " +
                                dir.string() + " " + dir.string() + " " + (dir / "out").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::string blob = ReadFileBytes(dir / "out/resources.bin");
    const std::string table = ReadFileBytes(dir / "out/resource_table.cpp");
    const std::regex row(R"re(\{(\d+), "(\w+)", "[^"]*", kResourceBlob \+ (\d+), kResourceBlob \+ (\d+)\})re");
    int rows = 0;
    for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it, ++rows) {
        ASSERT_LT(rows, 3);
        const size_t begin = std::stoul((*it)[3]), finish = std::stoul((*it)[4]);
        SCOPED_TRACE((*it)[1].str());
        EXPECT_EQ(begin % 16, 0u);
        ASSERT_LT(finish, blob.size());
        EXPECT_EQ(blob.substr(begin, finish - begin), files[rows]);
        EXPECT_EQ(blob[finish], '\0');
    }
    EXPECT_EQ(rows, 3);
    EXPECT_NE(table.find("kResourceBlobSize = " + std::to_string(blob.size()) + ";"), std::string::npos);
    fs::remove_all(dir);
}
