/*
 * Hands out the shared link state and swaps its cancel hook per sequence.
 */
#include "link/LinkState.h"

#include "model/ProgramState.h"

#include <utility>

LinkState& SerialLink() { return LayerState<LinkState>(); }

bool SequenceCancelled()
{
    const auto& cancelled = SerialLink().userCancelled;
    return cancelled && cancelled();
}

CancellableSequence::CancellableSequence(std::function<bool()> userCancelled)
    : before_(std::exchange(SerialLink().userCancelled, std::move(userCancelled)))
{}

// Puts the previous hook back, so nested sequences must end in reverse order.
CancellableSequence::~CancellableSequence() { SerialLink().userCancelled = std::move(before_); }
