// The player's poses and the guard, drawn at their reference points.
#include <cstring>

#include "scene/figures.h"
#include "services/graphics.h"
#include "support/game_fixture.h"

namespace {

// The box and erase tests loop over this list, so a pose missing here goes unchecked by both.
constexpr Pose kAllPoses[] = {Pose::walkLeft1,  Pose::walkLeft2,  Pose::walkLeft3,  Pose::walkLeft4,
                              Pose::walkRight1, Pose::walkRight2, Pose::walkRight3, Pose::walkRight4,
                              Pose::standing,   Pose::armRaised,  Pose::cheering1,  Pose::cheering2};

class FiguresTest : public GameTest {
protected:
    // The base set-up runs first, then the positions are placed. The tests use absolute pixels
    // derived from them: the player's box, columns 194 to 206 and rows 128 to 147, is playerX ± 6
    // and playerY - 2 to playerY + 17.
    void SetUp() override {
        GameTest::SetUp();
        game.playerX = 200;
        game.playerY = 130;
        game.guardX = 400;
        game.guardY = 137;
    }
};

TEST_F(FiguresTest, EveryPoseStaysInItsBoxAndReachesTheTopOfTheHead) {
    for (Pose pose : kAllPoses) {
        startPlatform(host);
        drawPlayer(pose, 15);
        const int inBox = countColour(194, 206, 128, 147, Colour::white);
        // The whole 640 x 350 screen holds as many white pixels as the box alone, so none can lie
        // outside it.
        EXPECT_EQ(countColour(0, 639, 0, 349, Colour::white), inBox) << "pose " << int(pose);
        EXPECT_GT(countColour(194, 206, 128, 128, Colour::white), 0) << "top row, pose " << int(pose);
        EXPECT_EQ(pixelAt(200, 128), Colour::white) << "top of the head, pose " << int(pose);
        EXPECT_EQ(pixelAt(200, 130), Colour::black) << "the head is an outline, pose " << int(pose);
    }
}

// The floor line is row 147, 17 below playerY at 130. The right-hand walking poses are not listed,
// because the mirror test compares rows 120 to 155 and so carries this result over to them.
TEST_F(FiguresTest, FeetStandOnRowSeventeenBelowTheHead) {
    const Pose feetOnFloor[] = {Pose::walkLeft1, Pose::walkLeft2, Pose::walkLeft3, Pose::standing,
                                Pose::armRaised, Pose::cheering1, Pose::cheering2};
    for (Pose pose : feetOnFloor) {
        startPlatform(host);
        drawPlayer(pose, 15);
        EXPECT_GT(countColour(194, 206, 147, 147, Colour::white), 0) << "pose " << int(pose);
    }
    // In the fourth walking frame both feet are lifted off the floor line.
    startPlatform(host);
    drawPlayer(Pose::walkLeft4, 15);
    // This needs the fresh platform above: the last pose of the loop has white feet on this row.
    EXPECT_EQ(countColour(194, 206, 147, 147, Colour::white), 0);
}

TEST_F(FiguresTest, WalkingRightIsTheMirrorOfWalkingLeft) {
    const std::pair<Pose, Pose> twins[] = {{Pose::walkLeft1, Pose::walkRight1},
                                           {Pose::walkLeft2, Pose::walkRight2},
                                           {Pose::walkLeft3, Pose::walkRight3},
                                           {Pose::walkLeft4, Pose::walkRight4}};
    for (auto [left, right] : twins) {
        startPlatform(host);
        drawPlayer(left, 9);
        // This has to be a copy, since the same screen is used again for the right-hand pose.
        const auto leftPicture = softwareScreen();
        startPlatform(host);
        drawPlayer(right, 9);
        int painted = 0;
        for (int y = 120; y <= 155; ++y)
            for (int dx = -10; dx <= 10; ++dx) {
                // The mirror axis is column 200, the player's x. With dx = -10, column 190 of the
                // left picture must equal column 210 of the right one.
                EXPECT_EQ(leftPicture.pixel[y][200 + dx], pixelAt(200 - dx, y))
                    << "pose " << int(left) << " dx " << dx << " y " << y;
                painted += pixelAt(200 + dx, y) != 0;
            }
        // Two blank pictures would also mirror each other, so a minimum of painted pixels is
        // required.
        EXPECT_GT(painted, 20);
    }
    // The trunk leans toward the walk: the hip is right of the neck walking left.
    startPlatform(host);
    drawPlayer(Pose::walkLeft1, 9);
    EXPECT_EQ(pixelAt(201, 138), Colour::lightBlue);
    EXPECT_EQ(pixelAt(199, 138), Colour::black);
}

// Relative to the head at (200, 130), the raised hand is at (+2, -2), its elbow at (+4, +1) and
// the hanging hand at (-2, +9).
TEST_F(FiguresTest, TheArmRaisedPoseLiftsTheRightHandToTheTopOfTheHead) {
    drawPlayer(Pose::armRaised, 14);
    EXPECT_EQ(pixelAt(202, 128), Colour::yellow);  // the hand
    EXPECT_EQ(pixelAt(204, 131), Colour::yellow);  // the elbow
    EXPECT_EQ(pixelAt(198, 139), Colour::yellow);  // the other hand hangs
    EXPECT_EQ(countColour(194, 206, 0, 127, Colour::yellow), 0);
}

// The green ground makes black countable. On a black screen, erased pixels would look the same as
// ones never touched.
TEST_F(FiguresTest, DrawingTwiceChangesNothingAndBlackErasesExactlyThePose) {
    setColour(Colour::green);
    fillRect(150, 250, 100, 160);
    for (Pose pose : kAllPoses) {
        drawPlayer(pose, 13);
        const int painted = countColour(150, 250, 100, 160, Colour::lightMagenta);
        const auto once = softwareScreen();
        drawPlayer(pose, 13);
        EXPECT_EQ(0, std::memcmp(once.pixel, softwareScreen().pixel, sizeof once.pixel)) << "pose " << int(pose);
        drawPlayer(pose, 0);
        // As many black pixels as the pose had painted, with no magenta left, means that black
        // covers the same pixels and spoils none of the ground.
        EXPECT_EQ(countColour(150, 250, 100, 160, Colour::black), painted) << "pose " << int(pose);
        EXPECT_EQ(countColour(150, 250, 100, 160, Colour::lightMagenta), 0);
        // The erased pose leaves a black hole, which would add to the next pose's black count.
        setColour(Colour::green);
        fillRect(150, 250, 100, 160);
    }
}

TEST_F(FiguresTest, TheGuardIsAGreyBodyWithALampInItsColour) {
    drawGuard(12);
    // The body is columns 399 to 401 on rows 130 to 147, 54 pixels less the 21 of the lamp, which
    // gives 33.
    EXPECT_EQ(countColour(398, 402, 128, 147, Colour::lightGrey), 47);  // body 33, base 6, cap 3 + 5
    EXPECT_EQ(countColour(399, 401, 130, 136, Colour::lightRed), 21);   // the 3 x 7 lamp
    EXPECT_EQ(countColour(0, 639, 0, 349, Colour::lightGrey) + countColour(0, 639, 0, 349, Colour::lightRed), 68);
    EXPECT_EQ(pixelAt(398, 128), Colour::lightGrey);  // the wide cap row
    EXPECT_EQ(pixelAt(398, 129), Colour::black);      // the narrow one
    EXPECT_EQ(pixelAt(402, 145), Colour::lightGrey);  // a base leg
    EXPECT_EQ(pixelAt(402, 144), Colour::black);
    EXPECT_EQ(pixelAt(400, 147), Colour::lightGrey);  // standing on row 147

    // Drawn over the first guard without clearing: the lamp must be overpainted in black while the
    // grey count stays at 47.
    drawGuard(0);
    EXPECT_EQ(countColour(398, 402, 128, 147, Colour::lightGrey), 47);
    EXPECT_EQ(countColour(399, 401, 130, 136, Colour::black), 21);
}

}  // namespace
