// What Windows does differently from Linux with the files a run writes: a
// file in the way of a rename, file identity, text mode and names beyond
// ASCII. Each test is a fault the port to Windows ran into.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "system/output_file.h"
#include "system/start_file.h"
#include "system/user_files.h"

namespace {

using WindowsFiles = TempDirTest;

// The whole run of an output: made beside, written, closed, put in place.
bool writeOutput(const std::string& path, const std::string& bytes) {
    OutputFile file(checkOutput(path));
    return file.open() && file.write(bytes) && file.close() && file.putInPlace();
}

TEST_F(WindowsFiles, AnOutputTakesTheNameOfAFileThatIsThere) {
    write("trace.jsonl", "the last run's trace, longer than the new one\n");
    ASSERT_TRUE(writeOutput(path("trace.jsonl"), "new\n"));
    EXPECT_EQ(fileText(path("trace.jsonl")), "new\n");
    // Nothing of the temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(WindowsFiles, AnOutputStillOpenTakesTheNameOfAFileThatIsThere) {
    // A recording is put in place first and written afterwards.
    write("game.keys", "old\n");
    OutputFile file(checkOutput(path("game.keys")));
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.putInPlace()) << file.failure();
    ASSERT_TRUE(file.write("1 ENTER\n"));
    ASSERT_TRUE(file.close());
    EXPECT_EQ(fileText(path("game.keys")), "1 ENTER\n");
}

TEST_F(WindowsFiles, TwoFilesAreTheSameFileOnlyWhenTheyAre) {
    write("a.keys", "1 ENTER\n");
    write("b.keys", "1 ENTER\n");
    EXPECT_FALSE(sameFile(path("a.keys"), path("b.keys")));
    EXPECT_FALSE(sameFile(path("a.keys"), path("not-yet.png")));
    // The same file, however the name is written.
    EXPECT_TRUE(sameFile(path("a.keys"), dir + "\\a.keys"));
    EXPECT_TRUE(sameFile(path("a.keys"), path("A.KEYS")));
    EXPECT_TRUE(sameFile(path("new.png"), path("NEW.png")));
    // Devices take any number of writers.
    EXPECT_FALSE(sameFile("NUL", "NUL"));
}

TEST_F(WindowsFiles, AnOutputIsWrittenAsBytes) {
    const std::string bytes = std::string("line\nand\r\nthe end\x1a\x00\n", 20);
    ASSERT_TRUE(writeOutput(path("bytes.bin"), bytes));
    EXPECT_EQ(fileText(path("bytes.bin")), bytes);
}

TEST_F(WindowsFiles, NamesBeyondAsciiAreWrittenAndKnown) {
    const std::string name = "Spielstand \xc3\xbc\xc3\x9f \xe6\x97\xa5\xe6\x9c\xac.keys";  // üß 日本
    ASSERT_TRUE(writeOutput(path(name), "1 ENTER\n"));
    const std::filesystem::path written = std::filesystem::u8path(path(name));
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(std::filesystem::file_size(written), 8u);
    EXPECT_EQ(readStartFile(path(name), 100).text.value_or("?"), "1 ENTER\n");
    EXPECT_TRUE(sameFile(path(name), path(name)));
}

TEST_F(WindowsFiles, AFolderIsRefusedAndADeviceIsWrittenInPlace) {
    std::filesystem::create_directory(path("folder"));
    EXPECT_THROW(checkOutput(path("folder")), OutputRefused);
    EXPECT_THROW(checkOutput(path("no such folder/x.png")), OutputRefused);
    EXPECT_TRUE(checkOutput("NUL").inPlace);
    EXPECT_TRUE(writeOutput("NUL", "gone\n"));
}

TEST_F(WindowsFiles, ANewFileIsNeverMadeOverOneThatIsThere) {
    write("kelvora-1.png", "a picture");
    EXPECT_EQ(writeNewFile(path("kelvora-1.png"), "another"), EEXIST);
    EXPECT_EQ(fileText(path("kelvora-1.png")), "a picture");
    EXPECT_EQ(writeNewFile(path("kelvora-2.png"), "another"), 0);
    EXPECT_EQ(fileText(path("kelvora-2.png")), "another");
    ASSERT_EQ(writeWhole(path("kelvora-2.png"), "replaced", 0644), "");
    EXPECT_EQ(fileText(path("kelvora-2.png")), "replaced");
}

}  // namespace
