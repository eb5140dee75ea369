#pragma once
// Waits a number of milliseconds on the program's clock while the events
// that arrive are processed (input, timers, repaints), so the window stays
// responsive. A wait of 0 or less returns at once without processing events.
void Delay(float DelayInMilliSeconds);

// The longest single wait on the event loop inside Delay.
constexpr int DelayStepMs = 20;
