/*
 * A fixed ring of slots shared by the drawing thread and one writer thread, guarded by one mutex
 * and one condition variable that every change notifies. acquire hands out the slot just past the
 * queued ones, submit queues it, work writes from head_ onward, and finish sets closing_ and joins
 * the thread. A write failure sets failed_, which wakes a waiting acquire with null.
 */
#include "FramePipeline.h"

namespace dunes {

FramePipeline::FramePipeline(std::size_t frameBytes, int depth, WriteFrame write)
    : write_(std::move(write)), slots_(std::size_t(depth < 2 ? 2 : depth))
{
    for (Slot& slot : slots_)
        slot.rgb.resize(frameBytes);
    thread_ = std::thread([this] { work(); });
}

FramePipeline::~FramePipeline()
{
    std::string ignored;
    finish(ignored);
}

std::uint8_t* FramePipeline::acquire()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return failed_ || queued_ < slots_.size(); });
    if (failed_)
        return nullptr;
    acquired_ = true;
    return slots_[(head_ + queued_) % slots_.size()].rgb.data();
}

void FramePipeline::submit(long index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!acquired_)
        return;
    slots_[(head_ + queued_) % slots_.size()].index = index;
    acquired_ = false;
    ++queued_;
    changed_.notify_all();
}

bool FramePipeline::finish(std::string& error)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
    if (failed_)
        error = error_;
    return !failed_;
}

void FramePipeline::work()
{
    while (true) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return queued_ > 0 || closing_; });
        if (queued_ == 0 || failed_)
            return; // closing, everything written (or nothing more will be)
        Slot& slot = slots_[head_];
        // The lock is dropped during the write so acquire and submit can go on; this slot is not
        // handed out again until queued_ drops after the write.
        lock.unlock();
        std::string error;
        const bool written = write_(slot.index, slot.rgb.data(), error);
        lock.lock();
        head_ = (head_ + 1) % slots_.size();
        --queued_;
        if (!written) {
            failed_ = true;
            error_ = error;
        }
        changed_.notify_all();
    }
}

} // namespace dunes
