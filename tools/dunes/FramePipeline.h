#pragma once
// Frames written on a second thread while the next ones are drawn: the
// drawing thread fills a free buffer and queues it; the writer thread takes
// the queued buffers in order and hands each to the write function (a PNG
// encoder, a pipe to ffmpeg). A few buffers, allocated once, go round.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dunes {

class FramePipeline {
public:
    // Writes frame index from rgb; false with a reason stops the pipeline.
    using WriteFrame = std::function<bool(long index, const std::uint8_t* rgb, std::string& error)>;

    // depth buffers of frameBytes each; the writer thread starts at once.
    FramePipeline(std::size_t frameBytes, int depth, WriteFrame write);
    // Waits for the frames queued, then ends the writer thread.
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // A buffer to fill, waiting while every buffer is queued; null once a
    // write has failed (finish tells why).
    std::uint8_t* acquire();
    // Queues the buffer acquire gave, as frame index.
    void submit(long index);
    // Waits until every queued frame is written and ends the thread. False
    // with the first failure's reason.
    bool finish(std::string& error);

private:
    void work();

    struct Slot {
        std::vector<std::uint8_t> rgb;
        long index = 0;
    };
    WriteFrame write_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t head_ = 0;   // the next slot to write
    std::size_t queued_ = 0; // slots queued, from head_ on
    bool acquired_ = false;  // the drawing thread holds slot head_ + queued_
    bool closing_ = false;
    bool failed_ = false;
    std::string error_;
    std::thread thread_;
};

} // namespace dunes
