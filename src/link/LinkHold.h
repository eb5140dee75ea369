#pragma once
// A sequence that talks to the device in several requests with waits between
// them (the loop calibration, a transfer) holds the link while it runs; the
// monitor tick skips while the link is held, so no poll lands between the
// sequence's requests.
class LinkHold {
public:
    LinkHold();
    ~LinkHold();
    LinkHold(const LinkHold&) = delete;
    LinkHold& operator=(const LinkHold&) = delete;
};

// True while any LinkHold lives.
bool LinkHeld();
