#pragma once

/// A choice between two ways, 0 and 1, made by timing them: turns of one and the other in
/// alternation from way 0, each turn's seconds added to its way's; once every turn is timed,
/// way 0 is kept when it took less time, else way 1.
struct timed_choice {
    int turns = 2;  ///< turns timed before the choice, half of them each way
    int timed = 0;  ///< turns timed so far
    double seconds[2] = {};

    bool decided() const { return timed >= turns; }
    /// The way of the turn under way, or once decided the one kept.
    int way() const {
        if (decided()) return seconds[0] < seconds[1] ? 0 : 1;
        return timed % 2;
    }
    /// Way `w` kept, untimed.
    void choose(int w) {
        timed = turns;
        seconds[w] = 0;
        seconds[1 - w] = 1;
    }
    /// The turn under way took `s` seconds.
    void note(double s) {
        seconds[timed % 2] += s;
        ++timed;
    }
};
