// The suite's programs on a booted system, for the tests that run them as a
// user would: a scratch folder for drive A: and the boot itself.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "host/runner/suite.h"
#include "platform/dos/system.h"

namespace nz_test {

// A new, empty folder under the temporary directory, named after `prefix`,
// the process and a count; removed with what it holds when the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() /
                (prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(made_++))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    static inline std::atomic<int> made_{0};
    std::filesystem::path path_;
};

// Boots a system with `settings`, every program of the suite on drive A:,
// the machine's notes dropped and the console's output handed to `sink`
// (dropped too where it is empty).
inline std::unique_ptr<pc98::System> BootSuite(const pc98::SystemSettings& settings,
                                               pc98::System::ConsoleSink sink = {}) {
    auto system = std::make_unique<pc98::System>(settings);
    system->machine().setNoteSink({});
    RegisterSuite(*system);
    system->setConsoleSink(sink ? std::move(sink) : [](int, const char*, size_t) {});
    return system;
}

}  // namespace nz_test
