// The video formats are one table: the name's ending chooses its row, the
// help and the refusal list every row, and the README names the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/video/video_format.h"
#include "programs/desktop/command_line.h"

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST(VideoFormats, EachEndingChoosesItsRowInAnyCase) {
    for (const VideoFormatRow& row : kVideoFormats) {
        const std::string name = "clip" + std::string(row.ending);
        EXPECT_EQ(videoFormatFor(name), row.format) << name;
        EXPECT_EQ(videoFormatFor(upper(name)), row.format) << upper(name);
        EXPECT_EQ(videoFormatFor(row.ending), std::nullopt) << "an ending alone names no file";
    }
    EXPECT_EQ(videoFormatFor("clip.avi"), std::nullopt);
    EXPECT_EQ(videoFormatFor("clip.webm.txt"), std::nullopt);
}

TEST(VideoFormats, TheHelpGivesEachRowALineAndTheRefusalNamesEachEnding) {
    std::vector<std::string> lines;
    std::istringstream help(helpText());
    for (std::string line; std::getline(help, line);) lines.push_back(line);
    const std::string endings = videoEndings();
    for (const VideoFormatRow& row : kVideoFormats) {
        // Beneath --video's help, indented: ".webm (VP9)" and what joins it to the next.
        const std::string own = std::string(26 + 2, ' ') + std::string(row.ending) + " (" + std::string(row.help) + ")";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(own); }),
                  1)
            << row.ending << " has no line of its own in --help";
        EXPECT_NE(endings.find(row.ending), std::string::npos) << row.ending;
    }
    EXPECT_EQ(endings, ".webm, .mp4 or .gif");
}

// The endings the README names where it speaks of --video.
std::set<std::string> readmeEndings() {
    std::ifstream in(KELVORA_README);
    std::set<std::string> endings;
    const std::regex ending("`(\\.[a-z0-9]+)`");
    for (std::string line; std::getline(in, line);) {
        const bool aboutVideos = line.starts_with("| `--video") || line.find("chooses the format") != std::string::npos;
        if (!aboutVideos) continue;
        for (std::sregex_iterator m(line.begin(), line.end(), ending), end; m != end; ++m) endings.insert((*m)[1]);
    }
    return endings;
}

TEST(VideoFormats, TheReadmeNamesTheTablesEndingsAndNoOther) {
    std::set<std::string> table;
    for (const VideoFormatRow& row : kVideoFormats) table.insert(std::string(row.ending));
    EXPECT_EQ(readmeEndings(), table);
}

}  // namespace
