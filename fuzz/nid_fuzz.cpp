/*
 * Parses arbitrary text as a sequence; a program that is accepted must come back equal after being
 * formatted and parsed again, or the run aborts.
 */
#include "core/sequence_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    nidora::Program program;
    std::string error;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!nidora::ParseSequence(text, program, error))
        return 0;
    nidora::Program again;
    if (!nidora::ParseSequence(nidora::FormatSequence(program), again, error) ||
        !(again == program))
        std::abort();
    return 0;
}
