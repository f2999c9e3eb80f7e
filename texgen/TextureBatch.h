#pragma once
// The images of a list of texture programs, generated on a second thread
// while the caller's thread builds them too: the caller works from the front
// of the list, the second thread from the back, each taking the next program
// nobody has started, so both cores work through the list.
//
// The caller asks for the programs in list order (take). Each image is the
// one a lone build would give: a program starts on a fresh generator, and the
// textures draw random numbers only after seeding them. The random state a
// program leaves behind reaches the caller's thread when that program is
// taken, so the caller sees the sequence of building the list alone, in order.

#include "texgen/Channel.h"
#include "texgen/TextureProgram.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace texgen {

class TextureGenerator;

class TextureBatch {
public:
    // Starts the second thread on programs, in order. The bytes must outlive
    // the batch.
    explicit TextureBatch(std::span<const std::span<const std::uint8_t>> programs);
    // Lets the second thread finish the program it is on, then ends it.
    ~TextureBatch();
    TextureBatch(const TextureBatch&) = delete;
    TextureBatch& operator=(const TextureBatch&) = delete;

    // The image of program (R << 16 | G << 8 | B, as TextureGenerator leaves
    // it) and whether the reader accepted the program; null when program (by
    // its bytes' address and length) is not in the list, or was taken
    // before. Waits for the second thread, or builds on the caller's thread
    // what nobody has started. Valid until the batch goes.
    const RgbaBuffer* take(std::span<const std::uint8_t> program, bool& loaded);

private:
    struct Job;
    // Builds one job on the calling thread with its generator, leaving that
    // thread's random state as it was.
    void build(Job& job, TextureGenerator& generator);
    // The caller's thread's generator, made when it first builds.
    TextureGenerator& callerGenerator();
    // The first job nobody has started, from the front or from the end of
    // the list, claimed; null when there is none.
    Job* claimNext(bool fromTheEnd);
    void work();

    std::vector<std::unique_ptr<Job>> jobs_;
    std::unique_ptr<TextureGenerator> callerGenerator_; // one per thread, reused: 6 MB each
    std::mutex mutex_;
    std::condition_variable finished_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace texgen
