#include "common/core/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/core/TextFile.h"

namespace velmora {

namespace {

constexpr const char* kTemporaryMark = ".tmp-";
constexpr const char* kEarlierPictureMark = ".part";

// This host's name as it goes into a file name: no folder separator, no space.
const std::string& hostTag() {
    static const std::string tag = [] {
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::string("host");
        std::string text(name);
        for (char& c : text)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) c = '_';
        return text.substr(0, 64);
    }();
    return tag;
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Flushes the folder's entries (the rename) to disk. File systems that cannot
// flush a folder say so with EINVAL; there is nothing more to do on them.
int flushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error == EINVAL || error == ENOTSUP || error == EROFS ? 0 : error;
}

}  // namespace

std::string temporaryPathFor(const std::string& path) {
    static std::atomic<unsigned long> serial{0};
    return path + kTemporaryMark + hostTag() + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

std::optional<TemporaryName> parseTemporaryName(const std::string& name) {
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark != std::string::npos && mark > 0) {
        // HOST-PID-N or PID-N, read from the right: a host name may hold dashes.
        const std::string_view tail = std::string_view(name).substr(mark + std::strlen(kTemporaryMark));
        const std::size_t lastDash = tail.rfind('-');
        if (lastDash != std::string_view::npos && allDigits(tail.substr(lastDash + 1))) {
            const std::string_view front = tail.substr(0, lastDash);
            const std::size_t dash = front.rfind('-');
            const std::string_view pid = dash == std::string_view::npos ? front : front.substr(dash + 1);
            if (allDigits(pid)) {
                TemporaryName t;
                t.target = name.substr(0, mark);
                t.host = dash == std::string_view::npos ? std::string() : std::string(front.substr(0, dash));
                t.pid = std::stol(std::string(pid));
                if (dash == std::string_view::npos || !t.host.empty()) return t;
            }
        }
    }
    const std::size_t part = std::strlen(kEarlierPictureMark);
    if (name.size() > part && name.compare(name.size() - part, part, kEarlierPictureMark) == 0)
        return TemporaryName{name.substr(0, name.size() - part), "", 0};
    return std::nullopt;
}

bool isTemporaryOf(const std::string& name, const std::string& target) {
    const std::optional<TemporaryName> t = parseTemporaryName(name);
    return t && t->target == std::filesystem::path(target).filename().string();
}

bool mayStillBeWriting(const TemporaryName& temporary) {
    if (temporary.pid <= 0 || temporary.host != hostTag()) return false;
    return ::kill(pid_t(temporary.pid), 0) == 0 || errno == EPERM;
}

AtomicFile::AtomicFile(std::string path, Durability durability) : m_path(std::move(path)), m_durability(durability) {
    // O_EXCL: a name that exists already (another host's process with our
    // number, say) is never shared; the next number is tried.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = temporaryPathFor(m_path);
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) break;
    }
    if (m_fd < 0) throw FileError("cannot write \"" + m_path + "\": " + std::strerror(errno));
}

AtomicFile::~AtomicFile() { abandon(); }

void AtomicFile::abandon() {
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_temporary.c_str());
}

void AtomicFile::write(const void* bytes, std::size_t count) {
    const char* at = static_cast<const char*>(bytes);
    while (m_error == 0 && count > 0) {
        const ssize_t written = ::write(m_fd, at, count);
        if (written < 0) {
            if (errno != EINTR) m_error = errno;
            continue;
        }
        at += written;
        count -= std::size_t(written);
    }
}

void AtomicFile::commit() {
    if (m_fd < 0) throw FileError("cannot write \"" + m_path + "\": it was written already");
    // Each step keeps its own reason: a clean-up after a failure never speaks
    // over the failure.
    const bool flushed = m_durability == Durability::Flushed;
    int error = m_error;
    if (error == 0 && flushed && ::fsync(m_fd) != 0) error = errno;
    if (::close(m_fd) != 0 && error == 0) error = errno;
    m_fd = -1;
    if (error != 0) {
        ::unlink(m_temporary.c_str());
        throw FileError("cannot write \"" + m_path + "\": " + std::strerror(error));
    }
    if (::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        error = errno;
        ::unlink(m_temporary.c_str());
        throw FileError("cannot replace \"" + m_path + "\": " + std::strerror(error));
    }
    error = flushed ? flushFolder(folderOf(m_path)) : 0;
    if (error != 0) throw FileError("cannot flush the folder of \"" + m_path + "\": " + std::strerror(error));
}

void writeFileAtomically(const std::string& path, std::string_view bytes, Durability durability) {
    AtomicFile file(path, durability);
    file.write(bytes);
    file.commit();
}

}  // namespace velmora
