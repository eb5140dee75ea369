/*
 * Runs the link against a device model over a MemoryLine instead of a pseudo-terminal.
 * OverLineInMemory borrows the port for one piece of work and then puts clock and port back, while
 * ModelOnLine keeps its line for as long as it lives. Both close the port and drop standInLine at
 * the end, because the line's answer function refers to a device that may go next.
 */
#include "LineInMemory.h"

#include "LinkTestSetup.h"
#include "MemoryLine.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "platform/Clock.h"
#include "support/FakeClock.h"

#include <memory>

bool OverLineInMemory(ScriptedDevice& device, const std::function<void()>& work)
{
    LinkState& link = SerialLink();
    const bool wasOpen = link.PortOpen;
    Clock& clockBefore = programClock();
    ClosePort();
    auto line = std::make_shared<MemoryLine>();
    line->answer = [&device](const QByteArray& frame) { return device.answerAtOnce(frame); };
    bool opened = false;
    {
        FakeClock instant;
        opened = LinkTestSetup::connect(line, LinkTestSetup::Timings::Program);
        if (opened)
            work();
        ClosePort();
        link.standInLine.reset();
    }
    installClock(&clockBefore);
    if (wasOpen)
        OpenPort(PortName(3), QStringLiteral("57600,N,8,1"));
    return opened;
}

ModelOnLine::ModelOnLine() : line_(std::make_shared<MemoryLine>())
{
    line_->answer = [this](const QByteArray& frame) {
        // Noted before the reply exists, so whoever wakes on the reply already sees the right
        // function.
        lastFunction_ = frame.size() > 1 ? quint8(frame.at(1)) : 0;
        return device.answer(frame);
    };
}

ModelOnLine::~ModelOnLine()
{
    ClosePort();
    SerialLink().standInLine.reset();
}

bool ModelOnLine::connect() { return LinkTestSetup::connect(line_, LinkTestSetup::Timings::Program); }

bool ModelOnLine::answered(quint8 function) const { return lastFunction_ == function && line_->bytesAvailable() == 0; }

bool ModelOnLine::awaiting(quint8 function) const { return lastFunction_ == function && line_->bytesAvailable() > 0; }
