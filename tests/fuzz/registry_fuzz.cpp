// libFuzzer target for the registry export reader: any input parses without fault, and what was
// parsed survives writing and reading again unchanged, with nothing reported damaged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const RegistryDocument first = ParseRegistryExport(bytes);
    const std::string written = WriteRegistryExport(first);
    const RegistryDocument second = ParseRegistryExport(written);
    if (second.Malformed) {
        std::fprintf(stderr, "the written export reads as damaged:\n%s\n", written.c_str());
        std::abort();
    }
    if (second.Keys != first.Keys) {
        std::fprintf(stderr, "the written export reads back differently:\n%s\n", written.c_str());
        std::abort();
    }
    if (WriteRegistryExport(second) != written) {
        std::fprintf(stderr, "writing is not stable:\n%s\n", written.c_str());
        std::abort();
    }
    return 0;
}
