// Host files replaced only when complete: a write that fails part way (here
// a file-size limit, as a full disk would) keeps the old file and leaves no
// other file behind; so do the PNG writers that screenshots go through.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "host/output/replacing_file.h"
#include "host/image/png_io.h"

namespace fs = std::filesystem;

namespace {

class ReplacingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("nz_replacing_" + std::to_string(::getpid()));
        // Process ids come round again, so a folder left by an earlier run could upset the entry
        // counts.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::signal(SIGXFSZ, SIG_IGN);  // past the limit a write fails instead
    }
    void TearDown() override {
        // The limit holds for the whole process; lifting it here covers a test that an ASSERT
        // ended early.
        SetFileSizeLimit(RLIM_INFINITY);
        fs::remove_all(dir_);
    }
    static void SetFileSizeLimit(rlim_t bytes) {
        rlimit l;
        ::getrlimit(RLIMIT_FSIZE, &l);
        // Only the soft limit moves. The hard one is put back as read, since an unprivileged
        // process that lowered it could not raise it again.
        l.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &l);
    }
    std::string Read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Counts the direct entries of the folder, so a partial file left beside the target shows up
    // as one too many.
    int Entries() { return int(std::distance(fs::directory_iterator(dir_), {})); }

    fs::path dir_;
};

TEST_F(ReplacingFileTest, TheOldFileStaysUntilTheNewOneIsWhole) {
    const std::string big(100000, 'n');
    const host::Image picture(200, 200, host::Rgba{1, 2, 3, 255});
    using Writer = std::function<bool(const std::string& path, std::string* error)>;
    struct Case {
        const char* what;
        Writer write;
        // Each failing limit lies below what its writer must put out: 4096 against 100000 bytes,
        // and 64 against a PNG whose signature and chunk framing with IHDR alone take 57 bytes
        // before any pixel data.
        rlim_t limit;   // file-size limit while writing
        bool ok;
    } cases[] = {
        {"bytes", [&](const std::string& p, std::string* e) { return host::WriteFileReplacing(p, big, e); },
         RLIM_INFINITY, true},
        {"bytes past the limit", [&](const std::string& p, std::string* e) { return host::WriteFileReplacing(p, big, e); },
         4096, false},
        {"picture", [&](const std::string& p, std::string* e) { return host::WritePng(p, picture, false, e); },
         RLIM_INFINITY, true},
        {"picture past the limit", [&](const std::string& p, std::string* e) { return host::WritePng(p, picture, false, e); },
         64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = dir_ / "out.bin";
        { std::ofstream(target, std::ios::binary) << "old"; }
        std::string error;
        SetFileSizeLimit(c.limit);
        bool ok = c.write(target.string(), &error);
        // Lifted before the checks, because the limit would also apply to a log file that the
        // test's own output goes to.
        SetFileSizeLimit(RLIM_INFINITY);
        EXPECT_EQ(ok, c.ok) << error;
        EXPECT_EQ(Entries(), 1);
        if (c.ok) {
            EXPECT_NE(Read(target), "old");
        } else {
            EXPECT_EQ(Read(target), "old");
            // The message has to name the path the caller gave.
            EXPECT_NE(error.find(target.string()), std::string::npos) << error;
        }
    }
}

TEST_F(ReplacingFileTest, WithoutCommitNothingChanges) {
    const fs::path target = dir_ / "keep.txt";
    { std::ofstream(target) << "old"; }
    {
        // The inner scope destroys the object without a commit, so the checks below see what its
        // destructor leaves behind.
        host::ReplacingFile f(target.string());
        ASSERT_NE(f.file(), nullptr);
        std::fputs("new", f.file());
    }
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Entries(), 1);

    // The folder "none" does not exist, so there is no file to open; commit then has to fail too
    // and the error still name the path.
    host::ReplacingFile nowhere((dir_ / "none" / "x.png").string());
    EXPECT_EQ(nowhere.file(), nullptr);
    EXPECT_FALSE(nowhere.commit());
    EXPECT_NE(nowhere.error().find("none/x.png"), std::string::npos) << nowhere.error();
}

TEST_F(ReplacingFileTest, ThroughASymbolicLinkTheFileItLeadsToIsReplaced) {
    fs::create_directories(dir_ / "real");
    { std::ofstream(dir_ / "real" / "shot.png") << "old"; }
    fs::create_symlink("real/shot.png", dir_ / "link.png");
    fs::create_symlink("link.png", dir_ / "chain.png");
    // The link's target does not exist yet, so this write has to create it inside "real".
    fs::create_symlink("real/new.png", dir_ / "dangling.png");
    for (const char* name : {"link.png", "chain.png", "dangling.png"}) {
        SCOPED_TRACE(name);
        std::string error;
        ASSERT_TRUE(host::WriteFileReplacing((dir_ / name).string(), name, &error)) << error;
        // A rename onto the link itself would put a plain file in its place, and the Read below
        // would still succeed.
        EXPECT_TRUE(fs::is_symlink(dir_ / name)) << "the link stays a link";
        EXPECT_EQ(Read(dir_ / name), name);
    }
    // link.png and chain.png lead to the same file, so it holds the text of the later write.
    EXPECT_EQ(Read(dir_ / "real" / "shot.png"), "chain.png");
    EXPECT_EQ(Read(dir_ / "real" / "new.png"), "dangling.png");
}

}  // namespace
