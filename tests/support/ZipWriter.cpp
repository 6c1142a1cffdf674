/*
 * Builds zip archives and repeatable filler bytes for tests; a failed assertion in makeZip records
 * the failure and returns from it at once.
 */
#include "support/ZipWriter.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <random>

namespace pomtik::test {

void makeZip(const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& entries, bool compress) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << error;
    for (const auto& [name, content] : entries) {
        if (!name.empty() && name.back() == '/') {
            ASSERT_GE(zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8), 0) << name;
            continue;
        }
        // The final 0 leaves ownership with the caller: libzip keeps a pointer and reads the data
        // in zip_close, so entries must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name << ": " << zip_strerror(archive);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    // Takes one generator step per byte and keeps its low eight bits.
    for (char& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

}  // namespace pomtik::test
