/*
 * Gives tests files to read and write, captured output and a directory of their own. Between SetUp
 * and TearDown, in_temp_dir moves the whole process into that directory, which is where the
 * relative names given to the file helpers lead. with_file_size_limit changes process-wide state
 * too, and puts it back once its callback returns.
 */
#include "file_test_support.h"

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string capture(const std::function<void(FILE*)>& write) {
    FILE* f = std::tmpfile();
    write(f);
    std::fflush(f);
    std::string text;
    // The position after writing is the length of the output, so it must be read before the
    // rewind.
    text.resize(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    size_t got = std::fread(text.data(), 1, text.size(), f);
    text.resize(got);
    std::fclose(f);
    return text;
}

void write_file(const std::string& name, const std::string& content) {
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

std::string file_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> files_here() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void with_file_size_limit(uint64_t bytes, const std::function<void()>& write) {
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    // Only the soft limit drops; the hard one stays, so the old value can be set again without
    // privileges.
    small.rlim_cur = bytes;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    write();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
}

void in_temp_dir::SetUp() {
    saved_dir_ = std::filesystem::current_path();
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testing::TempDir() + "varnok" + std::to_string(getpid()) + "_" +
           info->test_suite_name() + "_" + info->name();
    // Suite and test names of parameterized tests contain slashes, which would nest directories:
    // "A/B" and "C/0" end as "A_B_C_0". The slashes of TempDir itself are kept.
    for (char& c : dir_)
        if (c == '/' && &c > dir_.data() + testing::TempDir().size()) c = '_';
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
}

void in_temp_dir::TearDown() {
    std::filesystem::current_path(saved_dir_);
    std::filesystem::remove_all(dir_);
}

void write_gzip_file(const std::string& name, const std::string& content) {
    gzFile f = gzopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(gzwrite(f, content.data(), unsigned(content.size())), int(content.size()));
    // gzclose writes out what zlib still buffers, so a failed write may show only here.
    ASSERT_EQ(gzclose(f), Z_OK);
}
