// The files the window reads as it starts and the settings file it
// rewrites: nothing read is waited on or unbounded, and nothing written
// is a file that is not the game's, or is left half done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/common/pad_mappings.h"
#include "hosts/sdl/settings.h"
#include "support/temp_dir.h"
#include "system/start_file.h"

namespace {

namespace fs = std::filesystem;

// Follows links, so a link's path gives the mode of the file it names. The mask drops the file
// type bits: 0100644 comes back as 0644. If stat fails, the failure is recorded and the zeroed
// struct gives 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The bad kinds of file at a name, made for the test.
struct BadFile {
    // Serves both as the trace label and as the name of the file made in the test's folder.
    const char* kind;
    void (*make)(const std::string& path);
    // The exact words expected from readStartFile, so the 4 MiB in the last row must match the
    // limit the test passes.
    const char* problem;
};

// The last row is a regular file, so only its size can refuse it: 10 << 20 is 10,485,760 bytes
// against a limit of 4,194,304.
const BadFile kBadFiles[] = {
    {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "a FIFO, not a file"},
    {"a folder", [](const std::string& p) { fs::create_directory(p); }, "a folder, not a file"},
    {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "a device, not a file"},
    {"a 10 MB file", [](const std::string& p) { std::ofstream(p) << std::string(10 << 20, 'x'); },
     "larger than 4 MiB, too large to be one"},
};

class StartFileTest : public TempDirTest {};

// Each is refused at once, in words, without a byte read from it (a FIFO
// with no writer would otherwise hold the open for ever, /dev/zero fill
// the memory).
TEST_F(StartFileTest, AnythingButASmallRegularFileIsRefusedAtOnceInWords) {
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.kind);
        const std::string name = path(bad.kind);
        bad.make(name);
        const StartFile f = readStartFile(name, 4 << 20);
        EXPECT_FALSE(f.text.has_value());
        EXPECT_EQ(f.problem, bad.problem);
    }
    // Absence and refusal both give no text; only the empty problem tells them apart.
    const StartFile none = readStartFile(path("nothing"), 100);
    EXPECT_FALSE(none.text.has_value());
    EXPECT_EQ(none.problem, "") << "no file is no fault";
    // The text is 5 bytes long, so a limit of 5 takes it and 4 does not: the limit itself is still
    // allowed. The message counts in whole KiB, which turns 4 bytes into 0.
    write("small", "text\n");
    EXPECT_EQ(readStartFile(path("small"), 5).text, "text\n");
    EXPECT_EQ(readStartFile(path("small"), 4).problem, "larger than 0 KiB, too large to be one");
}

// Root reads any file, so the reading is done as nobody.
TEST_F(StartFileTest, AFileThatCannotBeReadSaysWhy) {
    write("secret", "scale = 2\n");
    ASSERT_EQ(chmod(path("secret").c_str(), 0), 0);
    // The child may run as another user, who must be able to search this folder; otherwise the
    // folder and not the file would be what denies the read.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Giving up root cannot be undone in a process, so a child does it and the parent keeps its
    // rights. The child's memory is its own, hence the pipe to bring the words back.
    const pid_t child = fork();
    if (child == 0) {
        // An ordinary user needs no change, as mode 0 shuts out the owner too. _exit ends the
        // child without running the test program's own exit handlers; 2 marks a failed setuid, 1 a
        // short write.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
        const std::string problem = readStartFile(path("secret"), 100).problem;
        // The :: is needed because the fixture has its own write, which hides the system call.
        const ssize_t n = ::write(fds[1], problem.data(), problem.size());
        _exit(n == ssize_t(problem.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string said;
    char buffer[256];
    // The read returns 0 only once every write end is closed, so the parent has to close its own
    // copy before this loop or it would wait for ever.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(said, "cannot read it: Permission denied");
}

// --- The settings file ----------------------------------------------------

// A settings file in the test's own config folder.
class SettingsFileTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The final 1 overwrites a value already set, which keeps the player's real settings out
        // of the test.
        setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        fs::create_directories(path("config/kelvora"));
        // A fixed umask makes the modes of new files independent of the shell that runs the tests.
        umask(022);
    }
    std::string conf() const { return path("config/kelvora/kelvora.conf"); }
    // Without an argument each call works on a fresh SettingsFile, as a newly started program
    // would.
    static void saveFullscreen(SettingsFile settings = {}) { settings.remember({{"fullscreen", "yes"}}); }
    // Lists temporary files of a save in both folders, since a save through a link may leave one
    // beside the link or beside its target. The second folder exists only in some tests.
    std::vector<std::string> strays() const {
        std::vector<std::string> found;
        for (const std::string& folder : {path("config/kelvora"), path("elsewhere")})
            if (fs::exists(folder))
                for (const auto& e : fs::directory_iterator(folder))
                    if (e.path().filename().string().find(".saving-") != std::string::npos)
                        found.push_back(e.path().string());
        return found;
    }
};

TEST_F(SettingsFileTest, ALinkToAFileThatIsNoSettingsFileLeavesThatFileByteForByte) {
    fs::create_directories(path("elsewhere"));
    const std::string passwd = "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/usr/sbin/nologin\n";
    std::ofstream(path("elsewhere/passwd")) << passwd;
    ASSERT_EQ(chmod(path("elsewhere/passwd").c_str(), 0644), 0);
    fs::create_symlink(path("elsewhere/passwd"), conf());
    // Capturing starts before the object is made, so anything said from its construction on counts
    // in the comparison below.
    testing::internal::CaptureStderr();
    SettingsFile settings;
    const WindowOptions o = settings.applyTo({});
    settings.remember({{"fullscreen", "yes"}});
    // The second save must stay silent: the expected text holds one refusal for the two calls.
    settings.remember({{"window", "800x600"}});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileText(path("elsewhere/passwd")), passwd);
    EXPECT_EQ(modeOf(path("elsewhere/passwd")), 0644u);
    EXPECT_TRUE(fs::is_symlink(conf()));
    EXPECT_EQ(o.scale, 0);
    EXPECT_EQ(said,
              "kelvora: " + conf() + ": no line of it is a setting: not a settings file, left out and left alone\n" +
                  "kelvora: " + conf() + ": no line of it is a setting: not a settings file, left as it is (the " +
                  "link's file " + path("elsewhere/passwd") + "); the window's settings are not saved\n")
        << "one line at the start, one at the first save";
}

// Through a link, the file it names is replaced, and keeps its mode; a file
// of the player's own keeps its mode too, and a new one gets the umask's.
TEST_F(SettingsFileTest, ASettingsFileIsReplacedWhereItLiesKeepingItsMode) {
    fs::create_directories(path("elsewhere"));
    const struct {
        const char* what;
        bool throughLink;
        bool exists;
        // In order: the mode the file has before, the umask during the save, and the mode wanted
        // after it. A new file gets 0666 less the umask, so 022 gives 0644 and 077 gives 0600; an
        // existing 0644 must survive 077.
        mode_t mode, umask, wanted;
    } cases[] = {
        {"a link to a settings file of mode 0640", true, true, 0640, 022, 0640},
        {"a settings file of mode 0644", false, true, 0644, 077, 0644},
        {"a settings file of mode 0600", false, true, 0600, 022, 0600},
        {"a new file under umask 022", false, false, 0, 022, 0644},
        {"a new file under umask 077", false, false, 0, 077, 0600},
        {"a link to no file yet", true, false, 0, 022, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a link leaves its target, so the target is removed on its own. A name that does
        // not exist is no error here, as on the first round.
        fs::remove(conf());
        fs::remove(path("elsewhere/dotfile.conf"));
        const std::string file = c.throughLink ? path("elsewhere/dotfile.conf") : conf();
        // The link is made before its target, which is allowed; in the last case it still points
        // at nothing when the save begins.
        if (c.throughLink) fs::create_symlink(file, conf());
        if (c.exists) {
            std::ofstream(file) << "\xEF\xBB\xBF# mine\nscale = 2\n";
            // chmod sets the mode exactly, whatever the umask took away when the file was created.
            ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        }
        umask(c.umask);
        saveFullscreen();
        umask(022);
        EXPECT_EQ(fs::is_symlink(conf()), c.throughLink);
        EXPECT_EQ(modeOf(file), c.wanted);
        const std::string text = fileText(file);
        EXPECT_NE(text.find("fullscreen = yes\n"), std::string::npos) << text;
        if (c.exists) {
            // The new setting goes after the old text, so the byte order mark, the comment and the
            // old setting must stay as the first bytes.
            EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF# mine\nscale = 2\n")) << text;
        }
        EXPECT_EQ(strays(), std::vector<std::string>{});
    }
}

TEST_F(SettingsFileTest, AByteOrderMarkIsNoPartOfTheFirstSetting) {
    std::ofstream(conf()) << "\xEF\xBB\xBFscale = 3\nfullscreen = yes\n";
    testing::internal::CaptureStderr();
    const WindowOptions o = SettingsFile().applyTo({});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.scaleFromFile) << "a message about it names the file, not --scale";
    EXPECT_TRUE(o.fullscreen);
    // A setting already in the file is changed on its own line: scale goes from 3 to 4 ahead of
    // fullscreen, with the mark still first.
    SettingsFile().remember({{"scale", "4"}});
    EXPECT_EQ(fileText(conf()), "\xEF\xBB\xBFscale = 4\nfullscreen = yes\n");
}

// A program killed between writing the new file and renaming it leaves
// that file: the next start removes it, but never one a program still
// writing holds.
TEST_F(SettingsFileTest, WhatAKilledSaveLeftIsGoneAfterTheNextStart) {
    std::ofstream(conf()) << "scale = 2\n";
    // The first two names have the same form, a leading dot and six characters after the last
    // dash. The third lacks the dot, so it must not be matched.
    const std::string left = path("config/kelvora/.kelvora.conf.saving-Ab12Cd");
    const std::string held = path("config/kelvora/.kelvora.conf.saving-Held00");
    const std::string players = path("config/kelvora/kelvora.conf.saving-mine");
    for (const std::string& p : {left, held, players}) std::ofstream(p) << "scale = 9\n";
    // A flock lock belongs to the open file, not to the process, so this descriptor can stand in
    // for another program that is saving.
    const int holder = open(held.c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    SettingsFile().applyTo({});
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(held)) << "a save under way is left to finish";
    EXPECT_TRUE(fs::exists(players)) << "a file of another name is not the game's";
    // Closing the only descriptor drops the lock, so the next run may clear the file away.
    close(holder);
    saveFullscreen();
    EXPECT_FALSE(fs::exists(held));
    // Still scale 2, not 9: none of the leftovers was taken for the settings.
    EXPECT_EQ(fileText(conf()), "scale = 2\nfullscreen = yes\n");
}

// The folder that cannot take the file says so, with the real reason.
TEST_F(SettingsFileTest, AFolderThatTakesNoFileIsReportedWithTheRealReason) {
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path("config").c_str(), 0755), 0);
    // Mode 0555 lets the folder be searched but no file be created in it, even by its owner.
    ASSERT_EQ(chmod(path("config/kelvora").c_str(), 0555), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
        // Descriptor 2 now leads into the pipe, so what the save reports on stderr reaches the
        // parent.
        dup2(fds[1], 2);
        saveFullscreen();
        _exit(0);
    }
    ::close(fds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    ::close(fds[0]);
    waitpid(child, nullptr, 0);
    // Write permission comes back so that an ordinary user can empty the folder afterwards.
    ASSERT_EQ(chmod(path("config/kelvora").c_str(), 0755), 0);
    EXPECT_EQ(said, "kelvora: " + conf() + ": cannot save the window's settings: Permission denied\n");
    EXPECT_FALSE(fs::exists(conf()));
}

// --- The gamepads' mappings -------------------------------------------------

constexpr const char* kGuid = "03000000de280000ff11000001000000";

TEST(PadMappings, ReadsThisPlatformsLinesAndSaysWhatIsWrongWithABadOne) {
    const std::string line = std::string(kGuid) + ",Pad,a:b0,b:b1,platform:Linux,";
    const std::string text = std::string("\xEF\xBB\xBF# mappings\n") + line + "\n" +
                             "03000000de280000ff11000001000000,Windows pad,a:b0,platform:Windows,\n" +
                             "xyz,Pad,a:b0,platform:Linux,\n" + "03000000de280000ff11000001000001,,a:b0,\n" +
                             "03000000de280000ff11000001000002,Pad,a-b0,\n" + "just words\n" + "\r\n" +
                             "03000000DE280000FF11000002000000,No platform,a:b0\r\n";
    const PadMappings m = readPadMappings(text, "Linux");
    ASSERT_EQ(m.byPad.size(), 2u);
    EXPECT_EQ(m.byPad.at(padKey(kGuid)).line, line);
    EXPECT_EQ(m.byPad.at(padKey(kGuid)).lineNumber, 2);
    // The key is in lower case while the kept line has its own capitals, and the carriage return
    // is gone from its end.
    EXPECT_EQ(m.byPad.at("03000000de280000ff11000002000000").line, "03000000DE280000FF11000002000000,No platform,a:b0");
    const std::vector<std::pair<int, std::string>> wanted = {
        {4, "'xyz' is not a pad's GUID (32 hexadecimal digits), ignored"},
        {5, "no pad's name after its GUID, ignored"},
        {6, "'a-b0' is not a 'control:binding' field (such as a:b0), ignored"},
        {7, "'just words' is not a pad's GUID (32 hexadecimal digits), ignored"},
    };
    std::vector<std::pair<int, std::string>> got;
    for (const PadMappingProblem& p : m.problems) got.emplace_back(p.line, p.what);
    EXPECT_EQ(got, wanted);
}

// A pad's GUID with the checksum newer SDLs add finds the file's line without one.
TEST(PadMappings, APadsGuidFindsItsLineWhateverItsChecksumAndCase) {
    EXPECT_EQ(padKey("03001234DE280000FF11000001000000"), padKey(kGuid));
}

// Linear: a file of 80,000 lines is read in one pass (a guard on the
// count of lines kept, not a timer).
TEST(PadMappings, ManyLinesAreAllRead) {
    std::string text;
    // Room for 32 digits and the terminating null.
    char guid[33];
    for (int i = 0; i < 80000; ++i) {
        // Each number gives its own GUID. The largest, 79999, is 1387f in hexadecimal, so only the
        // last five digits change and the checksum digits near the front stay zero; no two lines
        // share a key.
        std::snprintf(guid, sizeof guid, "%032x", i);
        text.append(guid).append(",Pad,a:b0,b:b1,x:b2,y:b3,platform:Linux,\n");
    }
    const PadMappings m = readPadMappings(text, "Linux");
    EXPECT_EQ(m.byPad.size(), 80000u - 0u);
    EXPECT_TRUE(m.problems.empty());
}

}  // namespace
