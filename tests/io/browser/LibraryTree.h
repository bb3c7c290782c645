#pragma once
// A real folder tree for scan tests under the system's temp folder, removed afterwards, and a
// watch that requests a stop the moment the scan opens a chosen folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include <sys/inotify.h>
#include <unistd.h>

namespace kestrune::desktop::testing {

class LibraryTree {
public:
    LibraryTree()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path()
              / ("kestrune-library-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        root_ = std::filesystem::canonical(root_);
    }
    ~LibraryTree() { std::filesystem::remove_all(root_); }
    LibraryTree(const LibraryTree&) = delete;
    LibraryTree& operator=(const LibraryTree&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    std::filesystem::path Folder(const std::string& relative) const
    {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path);
        return path;
    }

    std::filesystem::path File(const std::string& relative, std::string_view bytes) const
    {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A patch whose tags line (when given) is line `tagsLine`, padded with other keys.
    std::filesystem::path Patch(const std::string& relative, std::string_view tags = {}, int tagsLine = 3) const
    {
        std::string text = "KESTRUNE_PATCH=18\nname=Test\n";
        for (int line = 3; line < tagsLine; ++line)
            text += "unknown_key_" + std::to_string(line) + "=1\n";
        if (!tags.empty())
            text += "tags=" + std::string(tags) + "\n";
        return File(relative, text);
    }

    std::filesystem::path Link(const std::string& relative, const std::filesystem::path& target) const
    {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::create_symlink(target, path);
        return path;
    }

private:
    std::filesystem::path root_;
};

// Requests a stop on `source` as soon as `folder` is opened (by a scan listing it).
class StopWhenOpened {
public:
    StopWhenOpened(const std::filesystem::path& folder, std::stop_source source)
        : fd_(inotify_init1(IN_CLOEXEC)), watch_(inotify_add_watch(fd_, folder.c_str(), IN_OPEN)),
          thread_([this, source]() mutable {
              alignas(inotify_event) char buffer[4096];
              if (::read(fd_, buffer, sizeof buffer) > 0)
                  source.request_stop();
          })
    {
    }
    ~StopWhenOpened()
    {
        inotify_rm_watch(fd_, watch_); // wakes the reader with IN_IGNORED when nothing came
        thread_.join();
        ::close(fd_);
    }
    bool Watching() const { return fd_ >= 0 && watch_ >= 0; }

private:
    int fd_;
    int watch_;
    std::thread thread_;
};

} // namespace kestrune::desktop::testing
