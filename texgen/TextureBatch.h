#pragma once
// The images of a list of texture programs, generated on helper threads
// while the caller's thread builds them too: the caller works from the front
// of the list, the helpers from the back, each taking the next program
// nobody has started, so every core works through the list.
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
    // Starts `helpers` threads on programs (at least one). The bytes must
    // outlive the batch.
    TextureBatch(std::span<const std::span<const std::uint8_t>> programs, int helpers);
    // The same with a helper for every core but the caller's.
    explicit TextureBatch(std::span<const std::span<const std::uint8_t>> programs);
    // Lets each helper finish the program it is on, then ends them.
    ~TextureBatch();

    // One fewer than the cores this machine has, at least one, and at most
    // maxHelpers (each holds a generator of 6 MB).
    static int helpersForThisMachine();
    static constexpr int maxHelpers = 15;
    TextureBatch(const TextureBatch&) = delete;
    TextureBatch& operator=(const TextureBatch&) = delete;

    // The image of program (R << 16 | G << 8 | B, as TextureGenerator leaves
    // it) and whether the reader accepted the program; null when program (by
    // its bytes' address and length) is not in the list, or was taken
    // before. Waits for the helper on it, or builds on the caller's thread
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
    std::vector<std::thread> threads_;
};

} // namespace texgen
