#pragma once
// What a running transfer shows: a status line, a step bar, an overall bar,
// whether Cancel is enabled and whether the transfer is only ending. The
// transfer writes here; a window that shows the transfer listens through
// `changed` for as long as it exists and clears it when it goes, so a
// transfer that outlives its window writes on into this record and reaches
// nothing that is gone.
#include <QString>
#include <functional>

struct ProgressBarValue {
    int value = 0;
    int maximum = 100;
};

class TransferProgress {
public:
    QString status;
    ProgressBarValue step, overall;
    bool cancelEnabled = true;
    // The transfer has stopped and only tells the device that it is over
    // (the read's end command, tried again while it is not answered): what
    // it shows stays as it is.
    bool ending = false;

    // Called after every change.
    std::function<void()> changed;

    void setStatus(const QString& text);
    void setStepMaximum(int maximum);
    void setStepValue(int value);
    void addStep(int n = 1);
    void setOverallMaximum(int maximum);
    void setOverallValue(int value);
    void addOverall(int n);
    void setCancelEnabled(bool enabled);
    void setEnding(bool on);
    // Both bars at their maximum.
    void fill();

private:
    void notify();
};
