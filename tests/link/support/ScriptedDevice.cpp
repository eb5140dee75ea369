/*
 * Plays a Modbus device for the link tests. DeviceModel turns a request into a reply from its
 * registers and coils; ScriptedDevice serves that model on a pseudo-terminal from its own thread.
 * Bytes read by run() gather in input_, takeFrames() cuts them into requests, handle() makes the
 * reply and applies a fault, and schedule() queues it in pending_ until run() writes it. The
 * test's thread works on the same model, requests and queues, so both sides take mutex_.
 */
#include "ScriptedDevice.h"

#include "link/Crc16.h"
#include "link/DeviceCommands.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

// A longer silence than this ends a frame whose length its bytes do not tell.
constexpr auto FrameGap = std::chrono::milliseconds(4);

// High byte first: 01 2C is 300. Without the quint8 casts a low byte of 0x80 or more could
// sign-extend over the high one.
quint16 word(const QByteArray& b, int at)
{
    return static_cast<quint16>((quint8(b.at(at)) << 8) | quint8(b.at(at + 1)));
}

void putWord(QByteArray& b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

// The length of the request at the start of buf, 0 when more bytes must come
// first, -1 when the function is unknown (the frame ends at a gap).
int requestLength(const QByteArray& buf)
{
    if (buf.size() < 2)
        return 0;
    switch (quint8(buf.at(1))) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    // Id, function, two words and the CRC.
    case 0x08: return 8;
    case 0x0F:
    case 0x10:
        if (buf.size() < 7)
            return 0;
        // Nine bytes surround the data: id, function, address, quantity, the count byte itself and
        // the CRC. Two registers have a count of 4 and make 13 bytes. The count sits at index 6,
        // hence the check for seven bytes.
        return 9 + quint8(buf.at(6));
    default: return -1;
    }
}

} // namespace

// The map key of a register: the id above the 16 address bits. With routing on, the top four
// address bits are a module field, and different ways to reach one register end in the same key.
// For the id two above the bus module's, 0x0123 and 0x2123 both become 0x2123 at the bus module. A
// field naming another module leaves id and address as they are.
quint32 DeviceModel::key(quint8 id, quint16 address) const
{
    if (routes_) {
        const int field = address >> 12;
        if (id == DeviceCommands::BusModuleAddress) {
            // Module field 0 at the bus module is the bus module itself.
            if (field == 0 && address != DeviceCommands::CommandRegister)
                address = quint16(address | 0xE000);
        } else if (ownsId(id) && (field == 0 || field == id - DeviceCommands::BusModuleAddress)) {
            // A loop module's own registers, as the bus module holds them.
            address = quint16((address & 0x0FFF) | ((id - DeviceCommands::BusModuleAddress) << 12));
            id = DeviceCommands::BusModuleAddress;
        }
    }
    return (quint32(id) << 16) | address;
}

// Records the word and keeps count of transfers. An end counts only while a start of its kind is
// open; a repeated start counts again but leaves just one transfer open, so started can exceed
// completed.
void DeviceModel::command(quint16 word)
{
    commands_.append(word);
    using namespace DeviceCommands;
    TransferPhases& p = phases_;
    if (word == StartSendCommand) {
        ++p.sendsStarted;
        p.sendOpen = true;
    } else if (word == EndSendCommand && p.sendOpen) {
        ++p.sendsCompleted;
        p.sendOpen = false;
    } else if (word == StartReadCommand) {
        ++p.readsStarted;
        p.readOpen = true;
    } else if (word == EndReadCommand && p.readOpen) {
        ++p.readsCompleted;
        p.readOpen = false;
    }
}

// The function comes back with its top bit set, 0x03 as 0x83, followed by the code.
QByteArray DeviceModel::exceptionReply(quint8 id, quint8 function, quint8 code)
{
    QByteArray r;
    r.append(char(id));
    r.append(char(function | 0x80));
    r.append(char(code));
    return WithCrc(r);
}

void DeviceModel::scriptReads(quint8 id, quint16 address, const QVector<quint16>& values)
{
    // An empty list ends the script and reads see the stored register again; it also keeps
    // readReg() from ever meeting an empty list.
    if (values.isEmpty())
        scriptedReads_.remove(key(id, address));
    else
        scriptedReads_[key(id, address)] = values;
}

quint16 DeviceModel::readReg(quint8 id, quint16 address)
{
    const auto it = scriptedReads_.find(key(id, address));
    if (it == scriptedReads_.end())
        return reg(id, address);
    const quint16 v = it->front();
    // The last value stays: a script of 1, 2 reads as 1, 2, 2 and so on.
    if (it->size() > 1)
        it->removeFirst();
    return v;
}

// An empty result means silence, for a frame too short or an id the model does not own. The CRC is
// cut off here without being checked; handle() and answerAtOnce() check it before they call.
QByteArray DeviceModel::answer(const QByteArray& request)
{
    if (request.size() < 4)
        return {};
    const quint8 id = quint8(request.at(0));
    const quint8 fn = quint8(request.at(1));
    if (!ownsId(id))
        return {};
    const QByteArray pdu = request.left(request.size() - 2);
    QByteArray r;
    r.append(char(id));
    r.append(char(fn));
    switch (fn) {
    case 0x01:
    case 0x02: {
        if (pdu.size() != 6)
            return exceptionReply(id, fn, 3);
        const quint16 start = word(pdu, 2), qty = word(pdu, 4);
        if (qty < 1 || qty > 2000)
            return exceptionReply(id, fn, 3);
        // Rounded up to whole bytes: 10 coils take 2.
        const int bytes = (qty + 7) / 8;
        r.append(char(bytes));
        for (int b = 0; b < bytes; ++b) {
            quint8 v = 0;
            // The first coil goes into the lowest bit. The second bound leaves the spare bits of
            // the last byte 0: with 10 coils the second byte uses bits 0 and 1 only.
            for (int bit = 0; bit < 8 && b * 8 + bit < qty; ++bit)
                if (coil(id, quint16(start + b * 8 + bit)))
                    v |= quint8(1 << bit);
            r.append(char(v));
        }
        return WithCrc(r);
    }
    case 0x03:
    case 0x04: {
        if (pdu.size() != 6)
            return exceptionReply(id, fn, 3);
        const quint16 start = word(pdu, 2), qty = word(pdu, 4);
        // 125 registers make 250 bytes, which still fit the one-byte count.
        if (qty < 1 || qty > 125)
            return exceptionReply(id, fn, 3);
        r.append(char(qty * 2));
        for (int k = 0; k < qty; ++k)
            putWord(r, readReg(id, quint16(start + k)));
        return WithCrc(r);
    }
    case 0x05: {
        const quint16 address = word(pdu, 2), value = word(pdu, 4);
        // A single coil has just these two values, on and off; the reply is the request itself.
        if (value != 0xFF00 && value != 0x0000)
            return exceptionReply(id, fn, 3);
        setCoil(id, address, value == 0xFF00);
        return request;
    }
    case 0x06: {
        const quint16 address = word(pdu, 2), value = word(pdu, 4);
        setReg(id, address, value);
        if (address == DeviceCommands::CommandRegister)
            command(value);
        return request;
    }
    case 0x08:
        if (word(pdu, 2) != 0x0000)
            return exceptionReply(id, fn, 1);
        return request;
    case 0x10: {
        const quint16 start = word(pdu, 2), qty = word(pdu, 4);
        const int count = quint8(pdu.at(6));
        // Quantity, byte count and length must agree: 2 registers need a count of 4 and 11 bytes
        // without the CRC.
        if (qty < 1 || qty > 123 || count != qty * 2 || pdu.size() != 7 + count)
            return exceptionReply(id, fn, 3);
        for (int k = 0; k < qty; ++k)
            setReg(id, quint16(start + k), word(pdu, 7 + 2 * k));
        putWord(r, start);
        putWord(r, qty);
        return WithCrc(r);
    }
    default: return exceptionReply(id, fn, 1);
    }
}

ScriptedDevice::ScriptedDevice()
{
    if (pty_.ok())
        thread_ = std::thread([this] { run(); });
}

ScriptedDevice::~ScriptedDevice()
{
    // The thread uses the pseudo-terminal and the queues, so it has to end before the members go.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

// Each request that has a reply takes the next fault, unless a trigger matches it. A new list
// replaces what is left of the old one.
void ScriptedDevice::script(std::initializer_list<DeviceFault> faults)
{
    std::lock_guard lock(mutex_);
    script_.assign(faults.begin(), faults.end());
}

// Applies when no trigger matches and the script has run out.
void ScriptedDevice::setAlways(DeviceFault fault)
{
    std::lock_guard lock(mutex_);
    always_ = fault;
}

// The fault hits the first `times` matching requests that have a reply, and goes before the
// script.
void ScriptedDevice::faultWhen(std::function<bool(const QByteArray&)> matches, DeviceFault fault, int times)
{
    std::lock_guard lock(mutex_);
    triggers_.push_back({std::move(matches), fault, times});
}

quint8 ScriptedDevice::functionOf(const QByteArray& frame) { return frame.size() > 1 ? quint8(frame.at(1)) : 0; }

quint16 ScriptedDevice::addressOf(const QByteArray& frame)
{
    return frame.size() > 3 ? quint16((quint8(frame.at(2)) << 8) | quint8(frame.at(3))) : 0;
}

void ScriptedDevice::setRoutesModules(bool on)
{
    std::lock_guard lock(mutex_);
    model_.setRoutesModules(on);
}

TransferPhases ScriptedDevice::phases() const
{
    std::lock_guard lock(mutex_);
    return model_.phases();
}

quint16 ScriptedDevice::reg(quint8 id, quint16 address) const
{
    std::lock_guard lock(mutex_);
    return model_.reg(id, address);
}

void ScriptedDevice::setReg(quint8 id, quint16 address, quint16 value)
{
    std::lock_guard lock(mutex_);
    model_.setReg(id, address, value);
}

bool ScriptedDevice::coil(quint8 id, quint16 address) const
{
    std::lock_guard lock(mutex_);
    return model_.coil(id, address);
}

void ScriptedDevice::setCoil(quint8 id, quint16 address, bool on)
{
    std::lock_guard lock(mutex_);
    model_.setCoil(id, address, on);
}

void ScriptedDevice::scriptReads(quint8 id, quint16 address, const QVector<quint16>& values)
{
    std::lock_guard lock(mutex_);
    model_.scriptReads(id, address, values);
}

QVector<quint16> ScriptedDevice::commandWords() const
{
    std::lock_guard lock(mutex_);
    return model_.commandWords();
}

// Answers on the caller's thread, past the queue and the faults. As in handle(), a damaged request
// is recorded but gets no reply.
QByteArray ScriptedDevice::answerAtOnce(const QByteArray& frame)
{
    std::lock_guard lock(mutex_);
    requests_.append(frame);
    return CRCgen(frame) == 0 ? model_.answer(frame) : QByteArray();
}

QVector<QByteArray> ScriptedDevice::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int ScriptedDevice::requestCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(requests_.size());
}

void ScriptedDevice::clearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// Tests the condition at least once, even with ms at 0. It runs with mutex_ held, so it may read
// the shared members directly but must not call the public methods that lock. The sleep is outside
// the lock, which lets the device's thread go on.
bool ScriptedDevice::waitFor(int ms, const std::function<bool()>& reached) const
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (reached())
                return true;
        }
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Makes the replies kept back by DeviceFault::Held due now, in the order they were held; run()
// then writes them.
void ScriptedDevice::release()
{
    std::lock_guard lock(mutex_);
    for (const QByteArray& answer : std::as_const(held_))
        schedule({Clock::now(), answer, {}, 0});
    held_.clear();
}

bool ScriptedDevice::waitForPortInput(int n, int ms) const
{
    return waitFor(ms, [&] { return pty_.slaveInput() >= n; });
}

bool ScriptedDevice::waitForRequests(int n, int ms) const
{
    return waitFor(ms, [&] { return requests_.size() >= n; });
}

bool ScriptedDevice::waitForBytes(int n, int ms) const
{
    return waitFor(ms, [&] {
        qsizetype bytes = 0;
        for (const QByteArray& frame : requests_)
            bytes += frame.size();
        return bytes >= n;
    });
}

bool ScriptedDevice::waitIdle(int ms) const
{
    // run() takes an answer off the queue, writes it and queues its second part under one lock, so
    // an empty queue means all of it is written. Replies still held do not count.
    return waitFor(ms, [&] { return pending_.empty(); });
}

bool ScriptedDevice::waitForRequestsAnswered(int n, int ms) const
{
    // An answer is scheduled as its request is taken, under the same lock.
    return waitFor(ms, [&] { return requests_.size() >= n && pending_.empty(); });
}

void ScriptedDevice::writeNow(const QByteArray& bytes)
{
    // The master does not block: a write may take only part of the bytes, or none while the buffer
    // is full, and is then tried again. Other errors give up the rest.
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(pty_.master(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (w > 0)
            done += static_cast<int>(w);
        else if (errno == EAGAIN)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        else
            return;
    }
}

void ScriptedDevice::schedule(Pending p)
{
    // Called with the lock held. Kept in time order: a later answer may be
    // due before an earlier one.
    auto at = std::upper_bound(pending_.begin(), pending_.end(), p,
                               [](const Pending& a, const Pending& b) { return a.at < b.at; });
    // Goes behind entries due at the same moment, so those keep the order they came in.
    pending_.insert(at, std::move(p));
}

void ScriptedDevice::handle(const QByteArray& frame)
{
    // Called with the lock held.
    requests_.append(frame);
    if (CRCgen(frame) != 0)
        return; // a damaged request gets no answer
    QByteArray reply = model_.answer(frame);
    if (reply.isEmpty())
        return;
    // A matching trigger comes first, then the script, then always_. The choice is made only once
    // there is a reply, so damaged or foreign requests use up no fault, and a trigger leaves the
    // script where it was.
    DeviceFault fault = always_;
    const auto trigger = std::find_if(triggers_.begin(), triggers_.end(),
                                      [&](const Trigger& t) { return t.remaining > 0 && t.matches(frame); });
    if (trigger != triggers_.end()) {
        fault = trigger->fault;
        --trigger->remaining;
    } else if (!script_.empty()) {
        fault = script_.front();
        script_.pop_front();
    }
    const auto now = Clock::now();
    // Hides the member of the same name, which is why that one is called through this.
    auto schedule = [&](const QByteArray& bytes, int afterMs) {
        this->schedule({now + std::chrono::milliseconds(afterMs), bytes, {}, 0});
    };
    switch (fault.kind) {
    case DeviceFault::Normal: schedule(reply, 0); break;
    case DeviceFault::Silent: break;
    case DeviceFault::WrongId: {
        QByteArray r = reply.left(reply.size() - 2);
        // Without a param the next id is used. The CRC is made anew, so the id is the only thing
        // wrong.
        r[0] = char(fault.param ? fault.param : quint8(frame.at(0)) + 1);
        schedule(WithCrc(r), 0);
        break;
    }
    case DeviceFault::Exception:
        schedule(DeviceModel::exceptionReply(quint8(frame.at(0)), quint8(frame.at(1)),
                                             quint8(fault.param ? fault.param : 4)),
                 0);
        break;
    case DeviceFault::BadCrc:
        // XOR with a value other than 0 changes the byte whatever it was.
        reply[reply.size() - 1] = char(reply.at(reply.size() - 1) ^ 0x5A);
        schedule(reply, 0);
        break;
    // By default the CRC and the byte before it are missing.
    case DeviceFault::Truncated: schedule(reply.left(fault.param ? fault.param : reply.size() - 3), 0); break;
    case DeviceFault::Split:
        // A reply of 7 bytes goes out as 3 and 4, the second part param milliseconds after the
        // first is written.
        this->schedule({now, reply.left(reply.size() / 2), reply.mid(reply.size() / 2), fault.param});
        break;
    case DeviceFault::Garbage: {
        QByteArray junk;
        const int n = fault.param ? fault.param : 3;
        for (int k = 0; k < n; ++k)
            junk.append(char(0xA5 ^ k));
        schedule(junk + reply, 0);
        break;
    }
    case DeviceFault::Delay: schedule(reply, fault.param); break;
    case DeviceFault::Held: held_.append(reply); break;
    case DeviceFault::Altered: {
        QByteArray r = reply.left(reply.size() - 2);
        // The last data byte is changed under a fresh CRC, so the reply passes the check with a
        // wrong value: 42 arrives as 43.
        r[r.size() - 1] = char(r.at(r.size() - 1) ^ 0x01);
        schedule(WithCrc(r), 0);
        break;
    }
    }
}

// Takes every whole request off the front of input_ and leaves an unfinished one for the next
// read. Once the gap has passed, nothing more is expected to complete it.
void ScriptedDevice::takeFrames(bool gapPassed)
{
    // Called with the lock held.
    while (!input_.isEmpty()) {
        if (!DeviceModel::ownsId(quint8(input_.at(0))) && !gapPassed) {
            // Not the start of a frame for this device: wait for the gap.
            return;
        }
        const int length = requestLength(input_);
        if (length > 0 && input_.size() >= length) {
            handle(input_.left(length));
            input_.remove(0, length);
            continue;
        }
        if (gapPassed) {
            // The rest is one frame, whatever its length; handle() records it, and the CRC decides
            // whether it can be answered.
            handle(input_);
            input_.clear();
        }
        return;
    }
}

void ScriptedDevice::run()
{
    pollfd fd {pty_.master(), POLLIN, 0};
    char buf[512];
    while (!stop_) {
        int timeoutMs = 5;
        {
            std::lock_guard lock(mutex_);
            const auto now = Clock::now();
            while (!pending_.empty() && pending_.front().at <= now) {
                Pending p = std::move(pending_.front());
                pending_.pop_front();
                writeNow(p.bytes);
                // Timed from after the first part's write, not from when the request came.
                if (!p.then.isEmpty())
                    schedule({Clock::now() + std::chrono::milliseconds(p.thenMs), p.then, {}, 0});
            }
            if (!pending_.empty()) {
                const auto wait =
                    std::chrono::duration_cast<std::chrono::milliseconds>(pending_.front().at - now).count();
                // At most 5 ms, so that stop_ and answers queued meanwhile by release() are
                // noticed soon.
                timeoutMs = static_cast<int>(std::max<long long>(0, std::min<long long>(wait, 5)));
            }
            // With part of a frame waiting, wake often enough to see the gap shortly after it has
            // passed.
            if (!input_.isEmpty())
                timeoutMs = std::min(timeoutMs, 1);
        }
        const int r = poll(&fd, 1, timeoutMs);
        // Taken only after poll(), so the test's thread can use the device during the wait.
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        if (r > 0 && (fd.revents & POLLIN)) {
            const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
            if (n > 0) {
                input_.append(buf, static_cast<int>(n));
                lastByte_ = now;
                takeFrames(false);
            }
        } else if (!input_.isEmpty() && now - lastByte_ > FrameGap) {
            takeFrames(true);
        }
    }
}
