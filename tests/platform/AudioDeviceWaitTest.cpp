// The output thread's sleep: a wait for the device to read ends on the
// read awaited (not on an earlier one), on a wake from another thread, or
// at once for a read or a wake that came first; never only at its timeout.
// The timeouts here are a minute: a wait that ends by them has missed its
// signal, and the test says so rather than timing anything.

#include "platform/AudioDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr auto never = std::chrono::minutes(1);

// A device whose reads the test makes, in steps from a thread of its own.
class ReadingDevice : public platform::AudioDevice {
public:
    bool open(int) override { return true; }
    bool playLooping(std::int16_t*, std::size_t) override { return true; }
    std::uint64_t playedBytes() override { return read_.load(); }
    void reset() override {}
    void close() override {}
    void take(std::uint64_t bytes) { signalRead(read_ += bytes); }

private:
    std::atomic<std::uint64_t> read_{0};
};

using Clock = std::chrono::steady_clock;

TEST(AudioDeviceWait, EndsOnTheReadAwaited)
{
    ReadingDevice device;
    device.take(400);
    const auto start = Clock::now();
    device.waitForRead(399, never); // read already
    for (int round = 0; round < 20; ++round) {
        const std::uint64_t awaited = device.readBytes() + 1000;
        std::atomic<bool> waited{false};
        std::thread reader([&] {
            // Reads before and after the one awaited, some while the waiter sleeps.
            while (!waited) {
                device.take(100);
                std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 3)));
            }
        });
        device.waitForRead(awaited, never);
        const std::uint64_t read = device.readBytes();
        waited = true;
        reader.join();
        EXPECT_GT(read, awaited) << "round " << round;
    }
    EXPECT_LT(Clock::now() - start, never) << "a wait ended only at its timeout";
}

TEST(AudioDeviceWait, EndsOnAWakeBeforeOrDuring)
{
    ReadingDevice device;
    const auto start = Clock::now();
    device.wake();
    device.waitForRead(1 << 20, never); // the wake came first
    for (int round = 0; round < 20; ++round) {
        std::thread waker([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 3)));
            device.wake();
        });
        device.waitForRead(1 << 20, never);
        waker.join();
    }
    EXPECT_EQ(device.readBytes(), 0u);
    EXPECT_LT(Clock::now() - start, never) << "a wait ended only at its timeout";
    // A wake is used up by the wait it ends: the next one sleeps to its timeout.
    const auto before = Clock::now();
    device.waitForRead(1 << 20, std::chrono::milliseconds(50));
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(50));
}

} // namespace
