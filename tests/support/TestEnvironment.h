#pragma once
// Shared by the two test mains: the offscreen platform, a private runtime
// folder, and a clean program state before every test.
namespace TestEnvironment {
// Call before the application object is made.
void prepare();
// Registers the listener that resets the program state before each test.
void installListeners();
} // namespace TestEnvironment
