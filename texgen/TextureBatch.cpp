#include "texgen/TextureBatch.h"

#include "texgen/TextureGenerator.h"
#include "texgen/TextureRand.h"

#include <algorithm>

namespace texgen {

struct TextureBatch::Job {
    enum class Stage { waiting, building, done, taken };

    std::span<const std::uint8_t> program;
    Stage stage = Stage::waiting; // under the batch's mutex
    bool loaded = false;
    RgbaBuffer pixels{};
    bool drewRandom = false;       // the program seeded or drew the random sequence
    std::uint32_t randomAfter = 0; // the state it left
};

int TextureBatch::helpersForThisMachine()
{
    // Zero when the system does not tell: one helper, as on two cores.
    const int cores = int(std::min<unsigned>(std::thread::hardware_concurrency(), maxHelpers + 1));
    return std::max(1, cores - 1);
}

TextureBatch::TextureBatch(std::span<const std::span<const std::uint8_t>> programs)
    : TextureBatch(programs, helpersForThisMachine())
{
}

TextureBatch::TextureBatch(std::span<const std::span<const std::uint8_t>> programs, int helpers)
{
    for (const std::span<const std::uint8_t> program : programs) {
        jobs_.push_back(std::make_unique<Job>());
        jobs_.back()->program = program;
    }
    // No more helpers than programs: an idle one would only hold memory.
    const int count = std::clamp(helpers, 1, std::max(1, int(jobs_.size())));
    threads_.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        threads_.emplace_back([this] { work(); });
}

TextureBatch::~TextureBatch()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    for (std::thread& thread : threads_)
        thread.join();
}

void TextureBatch::build(Job& job, TextureGenerator& generator)
{
    // A program's images never depend on the state it finds (each draw
    // follows a seed of its own), only the state it leaves does.
    const std::uint32_t stateBefore = textureRandState();
    const std::uint64_t callsBefore = textureRandCalls();
    // As into a fresh generator: loading changes only what the program names.
    generator.clearProgram();
    ProgramFault fault;
    job.loaded = generator.loadProgram(job.program, fault) != 0;
    generator.generate(allStages);
    job.pixels = generator.pixels();
    job.drewRandom = textureRandCalls() != callsBefore;
    job.randomAfter = textureRandState();
    setTextureRandState(stateBefore);
    std::lock_guard<std::mutex> lock(mutex_);
    job.stage = Job::Stage::done;
    finished_.notify_all();
}

TextureBatch::Job* TextureBatch::claimNext(bool fromTheEnd)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_)
        return nullptr;
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        Job& job = *jobs_[fromTheEnd ? jobs_.size() - 1 - i : i];
        if (job.stage == Job::Stage::waiting) {
            job.stage = Job::Stage::building;
            return &job;
        }
    }
    return nullptr;
}

void TextureBatch::work()
{
    // From the end of the list, while the caller builds from the front what
    // it needs first: they meet once, and the caller waits at most there,
    // for the programs the helpers are still on.
    auto generator = std::make_unique<TextureGenerator>();
    while (Job* job = claimNext(true))
        build(*job, *generator);
}

TextureGenerator& TextureBatch::callerGenerator()
{
    if (!callerGenerator_)
        callerGenerator_ = std::make_unique<TextureGenerator>();
    return *callerGenerator_;
}

const RgbaBuffer* TextureBatch::take(std::span<const std::uint8_t> program, bool& loaded)
{
    Job* wanted = nullptr;
    for (const std::unique_ptr<Job>& job : jobs_)
        if (job->program.data() == program.data() && job->program.size() == program.size())
            wanted = job.get();
    if (wanted == nullptr)
        return nullptr;
    while (true) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wanted->stage == Job::Stage::taken)
            return nullptr;
        if (wanted->stage == Job::Stage::done)
            break;
        if (wanted->stage == Job::Stage::waiting) {
            wanted->stage = Job::Stage::building;
            lock.unlock();
            build(*wanted, callerGenerator());
            continue;
        }
        // A helper is on it: take on another program meanwhile,
        // or wait when none is left.
        lock.unlock();
        if (Job* other = claimNext(false)) {
            build(*other, callerGenerator());
            continue;
        }
        lock.lock();
        finished_.wait(lock, [wanted] { return wanted->stage == Job::Stage::done; });
        break;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted->stage = Job::Stage::taken;
    }
    if (wanted->drewRandom)
        setTextureRandState(wanted->randomAfter);
    loaded = wanted->loaded;
    return &wanted->pixels;
}

} // namespace texgen
