// The window's settings file: what it says, what it cannot say, and how it
// is rewritten without losing a line the player wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/settings_file.h"

namespace {

// Feeds literal text and hand-built structs to readSettings, applySettings and rewriteSettings,
// then compares the results exactly, down to message wording and spacing. Reading turns text into
// optional values plus a list of numbered problems; applying fills in window options that the
// command line left open; rewriting changes chosen keys inside existing text. The last two tests
// read the rewritten text back, so writer and reader have to agree on the format. The tests share
// no state and can run in any order.
TEST(SettingsFile, ReadsEveryKeyItDocuments) {
    const SettingsRead r = readSettings(
        "# mine\n"
        "fullscreen = yes\n"
        "  scale=3   # comment after a value\n"
        "window = 1000x750\r\n"
        "square-pixels = no\n"
        "integer-scaling = yes\n"
        "pause-when-inactive = yes\n"
        "renderer = software\n"
        "\n");
    // No problems means that comment lines, blank lines, indentation, a missing space around '='
    // and a CRLF ending are all accepted silently.
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.settings.fullscreen, true);
    EXPECT_EQ(r.settings.scale, 3);
    EXPECT_EQ(r.settings.windowSize, (std::pair{1000, 750}));
    EXPECT_EQ(r.settings.squarePixels, false);
    EXPECT_EQ(r.settings.integerScaling, true);
    EXPECT_EQ(r.settings.pauseWhenInactive, true);
    EXPECT_EQ(r.settings.renderer, RendererChoice::software);
}

TEST(SettingsFile, ABadLineIsReportedWithItsNumberAndIgnored) {
    const struct {
        const char* text;
        int line;
        const char* what;
    } cases[] = {
        {"scale = 2\nbogus = 1\n", 2, "unknown setting 'bogus', ignored"},
        {"fullscreen = maybe\n", 1, "fullscreen takes yes or no, not 'maybe', ignored"},
        {"\n\nscale = 17\n", 3, "scale takes a whole number from 1 to 16, not '17', ignored"},
        {"scale = 2x\n", 1, "scale takes a whole number from 1 to 16, not '2x', ignored"},
        {"window = 800\n", 1, "window takes WIDTHxHEIGHT in pixels, not '800', ignored"},
        {"window = 0x600\n", 1, "window takes WIDTHxHEIGHT in pixels, not '0x600', ignored"},
        {"renderer = vulkan\n", 1, "renderer takes auto, gpu or software, not 'vulkan', ignored"},
        {"just words\n", 1, "not a 'key = value' line: 'just words', ignored"},
        {"k\x1b[2J = 1\n", 1, "unknown setting 'k?[2J', ignored"},
    };
    for (const auto& c : cases) {
        const SettingsRead r = readSettings(c.text);
        // This has to be an ASSERT: the checks below index problems[0], which is undefined on an
        // empty vector.
        ASSERT_EQ(r.problems.size(), 1u) << c.text;
        EXPECT_EQ(r.problems[0].line, c.line) << c.text;
        EXPECT_EQ(r.problems[0].what, c.what) << c.text;
    }
    // The good lines around a bad one still count; a bad value keeps the last good one.
    const SettingsRead r = readSettings("scale = 2\nscale = 99\nfullscreen = yes\n");
    EXPECT_EQ(r.settings.scale, 2);
    EXPECT_EQ(r.settings.fullscreen, true);
}

TEST(SettingsFile, TheCommandLineWinsOverTheFile) {
    WindowSettings file;
    file.scale = 3;
    file.windowSize = {{1000, 750}};
    file.renderer = RendererChoice::gpu;
    file.fullscreen = true;
    file.squarePixels = true;

    WindowOptions given;  // --scale 2 --renderer software
    given.scale = 2;
    given.renderer = RendererChoice::software;
    // The renderer is marked as given by a separate flag, whereas a scale of 0 already means none
    // was given.
    given.rendererChosen = true;
    applySettings(file, given);
    EXPECT_EQ(given.scale, 2);
    EXPECT_EQ(given.width, 0) << "a remembered size does not beat --scale";
    EXPECT_EQ(given.renderer, RendererChoice::software);
    // Neither fullscreen nor the pixel shape was given, so both come from the file.
    EXPECT_TRUE(given.fullscreen);
    EXPECT_EQ(given.shape, PixelShape::square);

    // Nothing given: the size it was left at comes before the file's scale.
    WindowOptions none;
    applySettings(file, none);
    // The file's scale of 3 is held back because its 1000x750 size was used.
    EXPECT_EQ(none.scale, 0);
    EXPECT_EQ(none.width, 1000);
    EXPECT_EQ(none.height, 750);
    EXPECT_EQ(none.renderer, RendererChoice::gpu);
    // With the size gone, nothing outranks the file's scale any more, so 3 gets through.
    file.windowSize.reset();
    WindowOptions scaleOnly;
    applySettings(file, scaleOnly);
    EXPECT_EQ(scaleOnly.scale, 3);
}

TEST(SettingsFile, RewritingKeepsEveryOtherLineAndEachComment) {
    const std::string before =
        "# my settings\n"
        "fullscreen = no   # F11 flips this\n"
        "bogus = 1\n"
        "scale = nonsense\n";
    // fullscreen already has a line, so its value is replaced in place, and the three spaces
    // before its comment become one. window has none, so it is appended at the end.
    const std::string after = rewriteSettings(before, {{"fullscreen", "yes"}, {"window", "800x600"}});
    EXPECT_EQ(after,
              "# my settings\n"
              "fullscreen = yes # F11 flips this\n"
              "bogus = 1\n"
              "scale = nonsense\n"
              "window = 800x600\n");
    // Read back, it says what was written.
    const SettingsRead r = readSettings(after);
    // Only the written keys are checked, since the kept bogus line would still be reported as a
    // problem.
    EXPECT_EQ(r.settings.fullscreen, true);
    EXPECT_EQ(r.settings.windowSize, (std::pair{800, 600}));
}

TEST(SettingsFile, ANewFileIsTheDocumentedOne) {
    // Empty input yields a commented template first, with the requested key added after it.
    const std::string made = rewriteSettings("", {{"fullscreen", settingsFlag(true)}});
    EXPECT_TRUE(made.starts_with("# KELVORA's window")) << made;
    // Each key is searched for in its commented-out form, "#   scale = " for example, so a live
    // setting would not satisfy this.
    for (const char* key :
         {"fullscreen", "scale", "window", "square-pixels", "integer-scaling", "pause-when-inactive", "renderer"})
        EXPECT_NE(made.find(std::string("#   ") + key + " = "), std::string::npos) << key;
    EXPECT_TRUE(made.ends_with("\nfullscreen = yes\n")) << made;
    const SettingsRead r = readSettings(made);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.settings.fullscreen, true);
}

}  // namespace
