/*
 * Stores what a transfer shows and tells its listener: each setter writes its value first and then
 * calls notify, so the callback reads the new state. Ranges are not checked here; whoever draws
 * must clamp.
 */
#include "transfer/TransferProgress.h"

// With no window listening the callback is empty, and calling an empty std::function would throw,
// hence the test.
void TransferProgress::notify()
{
    if (changed)
        changed();
}

void TransferProgress::setStatus(const QString& text)
{
    status = text;
    notify();
}

void TransferProgress::setStepMaximum(int maximum)
{
    step.maximum = maximum;
    notify();
}

void TransferProgress::setStepValue(int value)
{
    step.value = value;
    notify();
}

void TransferProgress::addStep(int n)
{
    step.value += n;
    notify();
}

void TransferProgress::setOverallMaximum(int maximum)
{
    overall.maximum = maximum;
    notify();
}

void TransferProgress::setOverallValue(int value)
{
    overall.value = value;
    notify();
}

void TransferProgress::addOverall(int n)
{
    overall.value += n;
    notify();
}

void TransferProgress::setCancelEnabled(bool enabled)
{
    cancelEnabled = enabled;
    notify();
}

void TransferProgress::setEnding(bool on)
{
    ending = on;
    notify();
}

void TransferProgress::fill()
{
    step.value = step.maximum;
    overall.value = overall.maximum;
    notify();
}
