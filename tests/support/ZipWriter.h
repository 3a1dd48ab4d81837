// Writes small zip archives for the tests of the archive asset source (through minizip).
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

struct ZipEntry {
    std::string name;  // as stored, "assets/..." for what the game reads
    std::string bytes;
    bool deflate = true;
};

// Fails the test when the archive cannot be written.
inline void WriteZip(const std::filesystem::path& archive, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr) << archive;
    for (const ZipEntry& e : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        e.deflate ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size())),
                  ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Every file under `folder` as "assets/<its path>".
inline std::vector<ZipEntry> FolderEntries(const std::filesystem::path& folder, bool deflate) {
    std::vector<ZipEntry> out;
    for (const auto& f : std::filesystem::recursive_directory_iterator(folder)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        out.push_back({"assets/" + f.path().lexically_relative(folder).generic_string(),
                       std::string(std::istreambuf_iterator<char>(in), {}), deflate});
    }
    return out;
}

}  // namespace testsupport
