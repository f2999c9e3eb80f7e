// Writes every scene program to its own file in the folder given: the seeds
// of the texture program fuzzer, made from the programs themselves so they
// never drift from them.

#include "scenes/programs/ScenePrograms.h"

#include <cstdio>
#include <string>

using namespace scenes;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_texture_seeds FOLDER\n");
        return 2;
    }
    for (const SceneProgram& program : scenePrograms) {
        const std::string path = std::string(argv[1]) + "/" + std::string(program.name) + ".bin";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            std::perror(path.c_str());
            return 1;
        }
        const bool written = std::fwrite(program.bytes.data(), 1, program.bytes.size(), file) == program.bytes.size();
        if (std::fclose(file) != 0 || !written) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
