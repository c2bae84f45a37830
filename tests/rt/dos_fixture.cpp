/*
 * Gives each test a booted DOS system whose drive is a fresh host directory, and runs the test's
 * own function as a program on it. Run stores the function and a static pointer to the fixture,
 * because the registered entry point takes no arguments; Entry picks both up and passes the call
 * on through rt::Start. Captured console bytes add up over the runs of one test.
 */
#include "tests/rt/dos_fixture.h"

#include <fstream>
#include <sstream>
#include <strings.h>
#include <unistd.h>

#include "platform/api.h"
#include "rt/rt.h"

RtDos* RtDos::current_ = nullptr;

void RtDos::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test name and process id keep test processes running side by side out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("rt_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    pc98::SystemSettings settings;
    settings.driveDir = dir_.string();
    system_ = std::make_unique<pc98::System>(settings);
    system_->registerProgram(pc98::ProgramImage{"RTT", &RtDos::Entry, 256});
    system_->setConsoleSink([this](int handle, const char* bytes, size_t n) {
        (handle == 2 ? err_ : out_).append(bytes, n);
    });
}

void RtDos::TearDown() {
    // The system is destroyed before the folder it uses as its drive is removed.
    system_.reset();
    std::filesystem::remove_all(dir_);
}

int RtDos::Run(const std::string& tail, Body body) {
    body_ = std::move(body);
    current_ = this;
    int code = system_->run(tail.empty() ? "RTT" : "RTT " + tail);
    current_ = nullptr;
    return code;
}

void RtDos::Entry() {
    current_->segment_ = sys::ownSegment();
    rt::Start([](int argc, char** argv) { return current_->body_(argc, argv); });
}

void RtDos::WriteHostFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

std::string RtDos::ReadHostFile(const std::string& name) {
    // DOS may keep or change the case of the names it creates.
    std::filesystem::path path = dir_ / name;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0) path = entry.path();
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
