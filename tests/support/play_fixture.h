// A game in progress on the headless host, with the guard kept out of the
// way, and keys typed before given ticks.
#pragma once

#include <deque>
#include <vector>

#include "elevators/call_table.h"
#include "player/player.h"
#include "scene/building.h"
#include "scene/figures.h"
#include "scene/geometry.h"
#include "services/graphics.h"
#include "services/keyboard_state.h"
#include "services/process_end.h"
#include "shell/display_check.h"
#include "shell/game_loop.h"
#include "support/game_fixture.h"
#include "support/keys.h"

// Keys for reads that must wait, in order; none left ends the run. It keeps
// the picture the player saw at the last wait.
struct AnsweringHost : HeadlessHost {
    std::deque<Keystroke> answers;
    int pauses = 0;
    std::vector<uint8_t> seenAtWait;
    void awaitKeystroke(long) override {
        const auto& px = softwareScreen().pixel;
        seenAtWait.assign(&px[0][0], &px[0][0] + sizeof px);
        if (answers.empty()) throw ProcessEnd{0};
        pushKeystroke(answers.front());
        answers.pop_front();
    }
    void waitUntil(int64_t) override { ++pauses; }
};

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = GameState{};
        startPlatform(host);
        checkVideo();
        drawBuilding();
        clearCallTable();
        drawCarsAtStart();
        layGems();
        game.guardX = 0;  // off the hallway and walking nowhere: the guard does nothing
        game.guardWalkingLeft = 0;
        standAt(3, 440);
    }
    void standAt(int16_t floor, int16_t x) {
        erasePlayer(8);
        game.playerFloor = floor;
        game.playerX = x;
        game.playerY = static_cast<int16_t>(floorY(floor) + 30);
        drawPlayer(Pose::standing, game.playerColor);
    }
    // One tick with the key typed before it (or none).
    void tickWith(Keystroke k = {}) {
        if (k.charCode || k.scanCode) pushKeystroke(k);
        tick();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    AnsweringHost host;
};
