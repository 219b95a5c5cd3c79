// What the autoplay bot did over a run, counted by the bot itself (the runner counts the game's side).
#pragma once

#include <string>

namespace Tessel::Pellow::App {

struct AutoplayStats {
    int Taps = 0;          // taps on shop rows, close buttons and the playing field
    int PurchaseTaps = 0;  // taps on rows that were answered by a purchase
    int RefusedTaps = 0;   // taps on rows that bought nothing
    int ShopVisits = 0;
    int Trades = 0;  // visits to an exchanger
    int Sleeps = 0;
    int Stuck = 0;            // targets given up for lack of progress
    int FlyOversSkipped = 0;  // camera fly-overs ended by a tap on the playing field
    std::string LastGivenUp;  // which, and why
};

}  // namespace Tessel::Pellow::App
