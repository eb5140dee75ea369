#pragma once
// The program-wide state that the layers keep with them, each behind its own
// accessor. Each registers here how to return it to the start, so that one
// call (ResetLayerStates, run by ResetProgramState) resets the whole program.
// It lies in the lowest row so that every folder, the windows of the lowest
// one included, keeps its state the same way.

// Registers how one layer's state returns to the start.
void RegisterStateReset(void (*reset)());

// Runs every registered reset, in the order they were registered.
void ResetLayerStates();

// One layer's program-wide state of type T: made on first use, reset to a
// fresh T by ResetLayerStates. Each layer defines its accessor with it in
// one source file.
template <class T>
T& LayerState()
{
    static T* state = nullptr;
    static const bool registered = (RegisterStateReset([] {
                                        delete state;
                                        state = nullptr;
                                    }),
                                    true);
    (void)registered;
    if (!state)
        state = new T;
    return *state;
}
