/*
 * Output goes into a temporary file beside the target and takes the target's name only in
 * commit(). The constructor picks between two modes, and temp_ records the choice: empty means the
 * target itself is open, otherwise commit() has a rename to do. Callers write to file(), then call
 * commit() once; without it the destructor closes and deletes the temporary file.
 */
#include "host/output/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace host {

namespace {

// The file a path names, through its symbolic links (a link that leads
// nowhere yet names the file it would lead to): that file is replaced, and
// the links stay.
std::string LinkTarget(const std::string& path) {
    std::filesystem::path p = path;
    std::error_code ec;
    // The limit of 40 hops ends the loop when links lead round in a circle.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(p, ec); ++hops) {
        std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec) break;
        // A relative link counts from the folder that holds it: out/a.png linking to b.png becomes
        // out/b.png.
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.string();
}

}  // namespace

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)), target_(LinkTarget(path_)) {
    struct stat st;
    // A target that does not exist yet fails stat and takes the temporary file's way below.
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        file_ = std::fopen(target_.c_str(), "wb");
        if (!file_) fail(std::strerror(errno));
        return;
    }
    size_t slash = target_.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemp overwrites the X's in the buffer with the name it chose, so it needs a writable,
    // null-terminated copy. For shots/a.png the pattern is shots/.a.png.XXXXXX.
    int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        fail(std::strerror(errno));
        return;
    }
    // Set before fdopen can fail, so that the destructor removes the file in that case too.
    temp_ = buffer.data();
    // The permissions a new file would get, as fopen gives them.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        // The reason is taken before close, which may change errno.
        fail(std::strerror(errno));
        ::close(fd);
    }
}

ReplacingFile::~ReplacingFile() {
    if (file_) std::fclose(file_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void ReplacingFile::fail(const std::string& what) {
    // The first failure is kept, as later ones tend to follow from it.
    if (error_.empty()) error_ = path_ + ": " + what;
}

bool ReplacingFile::commit() {
    if (!file_) return false;
    bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    int writeError = errno;
    // The stream is closed even after a failed flush; an error from closing counts only if none
    // came before.
    if (std::fclose(file_) != 0 && written) {
        written = false;
        writeError = errno;
    }
    // Cleared before any return below, so that the destructor does not close the stream a second
    // time.
    file_ = nullptr;
    if (!written) {
        fail(std::strerror(writeError));
        return false;
    }
    if (temp_.empty()) return true;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail(std::strerror(errno));
        return false;
    }
    temp_.clear();
    return true;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string* error) {
    ReplacingFile f(path);
    bool ok = f.file() && std::fwrite(bytes.data(), 1, bytes.size(), f.file()) == bytes.size();
    // commit() stands first so that it runs even after a short write; the stream's error flag then
    // keeps it from renaming.
    ok = f.commit() && ok;
    if (!ok && error) *error = f.error().empty() ? path + ": cannot write" : f.error();
    return ok;
}

}  // namespace host
