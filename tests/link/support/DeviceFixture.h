#pragma once
// A test whose program port 3 is open on a pseudo-terminal with the scripted
// device on the other side, with the language texts and the short timings of
// LinkTestSetup.
#include "link/LinkState.h"
#include "ScriptedDevice.h"

#include <QString>
#include <gtest/gtest.h>

class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    LinkState& link() { return SerialLink(); }
    // ResponseBytes elements from to to, joined by ",".
    QString responseBytes(int from, int to);

    ScriptedDevice device;
};
