/*
 * Gives each test a machine of its own whose drive is a fresh host folder, and builds the bytes
 * that tests expect. Write puts files straight into the folder, Run starts a tool on them through
 * the machine and gathers its console output, and Read looks the result up without regard to case.
 * The expected side is composed by PictureBytes, HeaderBytes and SetBytes, which run no tool but
 * take the pixel conversion from PictureToImage.
 */
#include "tests/tools/tool_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <sstream>
#include <cstring>

#include "formats/cursor_picture.h"

namespace fs = std::filesystem;

extern const pc98::ProgramImage kNzmmkProgram;
extern const pc98::ProgramImage kNzmdecProgram;
extern const pc98::ProgramImage kNcgProgram;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Walks the name one part at a time and takes the first entry that matches without case. An empty
// name yields dir itself; a doubled separator or ".." matches no entry and yields nothing.
std::optional<fs::path> Find(const fs::path& dir, const std::string& name) {
    fs::path at = dir;
    std::string rest = name;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    std::stringstream parts(rest);
    for (std::string part; std::getline(parts, part, '/');) {
        bool found = false;
        if (!fs::is_directory(at)) return std::nullopt;
        for (const auto& e : fs::directory_iterator(at)) {
            if (Lower(e.path().filename().string()) == Lower(part)) {
                at = e.path();
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    return at;
}

}  // namespace

void ToolTest::SetUp() {
    static std::atomic<int> counter{0};
    // The process id and the counter keep tests that run side by side apart; remove_all clears
    // what an earlier process with the same id may have left.
    dir = fs::temp_directory_path() /
          ("nz_tools_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    pc98::SystemSettings settings;
    settings.driveDir = dir.string();
    system = std::make_unique<pc98::System>(settings);
    system->registerProgram(kNzmmkProgram);
    system->registerProgram(kNzmdecProgram);
    system->registerProgram(kNcgProgram);
    system->setConsoleSink([this](int handle, const char* bytes, size_t n) {
        (handle == 2 ? err : out).append(bytes, n);
    });
}

void ToolTest::TearDown() {
    // The machine goes first, because the folder removed below is its drive.
    system.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

int ToolTest::Run(const std::string& commandLine) {
    out.clear();
    err.clear();
    return system->run(commandLine);
}

void ToolTest::Write(const std::string& name, const std::string& bytes) {
    std::string rel = name;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    fs::path p = dir / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::optional<std::string> ToolTest::Read(const std::string& name) const {
    auto p = Find(dir, name);
    if (!p || !fs::is_regular_file(*p)) return std::nullopt;
    std::ifstream in(*p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ToolTest::Remove(const std::string& name) {
    if (auto p = Find(dir, name)) fs::remove(*p);
}

int ToolTest::FileCount() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

// Pixels are stored column by column: with seed 1, pixel (2, 1) is byte 16 * 2 + 1 = 33 and holds
// 2 + 3 + 1 = 6.
std::string PictureBytes(int seed) {
    std::string bytes(256, '\0');
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            bytes[16 * x + y] = (x + y) % 5 == 0 ? char(0xFF) : char((x + 3 * y + seed) % 16);
    return bytes;
}

// A field longer than its 4 or 18 bytes would wrap the unsigned padding length and make
// std::string throw.
std::string HeaderBytes(const std::string& saver, const std::string& user) {
    std::string h = "NZMC01  " + saver + std::string(4 - saver.size(), ' ') + " " + user +
                    std::string(18 - user.size(), ' ') + " ";
    return h;
}

std::string SetBytes(const std::string& header, const std::string& comment,
                     const std::vector<FrameSpec>& frames) {
    std::string bytes = header + comment;
    // The count byte holds only the low 8 bits: 256 frames give 0 and 360 give 68h.
    const char table[8] = {0, 0, 0, char(frames.size() & 0xFF), char(0xB0), 0, 0, 0};
    bytes.append(table, 8);
    auto word = [&](int v) {
        bytes += char(v & 0xFF);
        bytes += char((v >> 8) & 0xFF);
    };
    for (const FrameSpec& f : frames) {
        CursorPicture picture;
        std::memcpy(picture.pixels, f.picture.data(), sizeof picture.pixels);
        CursorImage image;
        PictureToImage(picture, image);
        bytes.append(reinterpret_cast<const char*>(&image), sizeof image);
        word(0);
        word(f.delay);
        word(f.hotX);
        word(f.hotY);
        word(f.next);
        word(0);
        word(0);
        word(0);
    }
    return bytes;
}
