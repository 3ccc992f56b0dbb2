#include "Base/SaveFile.h"

#include "Base/BinaryOutput.h"
#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Base/WriteAll.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace G3D {

const std::vector<std::string>& SaveFile::leftoverPatterns() {
    // Project file, panel files, the waste bin's restore list, asset images.
    static const std::vector<std::string> patterns = [] {
        std::vector<std::string> all;
        for (const char* kind : {".zqz", ".zqn", ".zqw", ".png", ".psd"})
            all.push_back(std::string("*") + kind + kTempSuffix);
        return all;
    }();
    return patterns;
}

std::vector<std::string> SaveFile::removeLeftovers(const std::string& folder, bool below) {
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    std::error_code error;
    auto visit = [&](const fs::directory_entry& entry) {
        std::error_code ignored;
        // symlink_status: a link is judged as a link, never by its target.
        if (!fs::is_regular_file(entry.symlink_status(ignored)))
            return;
        const std::string name = entry.path().filename().string();
        for (const std::string& pattern : leftoverPatterns()) {
            if (FilePath::matches(pattern, name)) {
                if (fs::remove(entry.path(), ignored))
                    removed.push_back(entry.path().string());
                return;
            }
        }
    };
    if (folder.empty())
        return removed;
    if (below) {
        // Folder links are not followed (the default of the iterator).
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error))
            visit(*it);
    } else {
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            visit(*it);
    }
    return removed;
}

int SaveFile::createFresh(const std::string& path, std::string& reason) {
    if (path.empty()) {
        reason = std::strerror(ENOENT);
        return -1;
    }
    // unlink removes a link itself, never its target, and opens nothing (a
    // FIFO opened for writing would wait for a reader); a folder refuses it.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        reason = std::strerror(errno);
        return -1;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        reason = std::strerror(errno);
    return fd;
}

SaveFile::SaveFile(const std::string& target) : m_target(target) {
    if (m_target.empty()) {
        m_failed = true;
        return;
    }
    m_tempPath = m_target + kTempSuffix;
    m_fd = createFresh(m_tempPath, m_reason);
    m_opened = m_fd >= 0;
    if (!m_opened)
        m_failed = true;
}

SaveFile::~SaveFile() {
    if (m_fd >= 0 || m_finished)
        discard();
}

bool SaveFile::write(const void* bytes, int64 count) {
    // A finished file takes no more bytes; it stays as finished.
    if (m_finished)
        return false;
    if (!ok() || count < 0) {
        m_failed = true;
        return false;
    }
    size_t wrote = 0;
    const int error = writeAll(m_fd, bytes, static_cast<size_t>(count), &wrote);
    m_written += static_cast<int64>(wrote);
    if (error) {
        noteFailure(error);
        m_failed = true;
        return false;
    }
    return true;
}

bool SaveFile::write(const BinaryOutput& stream) { return write(stream.getCArray(), stream.size()); }

SaveFile::Result SaveFile::commit(const std::function<bool(const std::string&)>& validate) {
    const Result result = finish(validate);
    return result == Result::Saved ? replaceTarget() : result;
}

SaveFile::Result SaveFile::finish(const std::function<bool(const std::string&)>& validate, Sync sync) {
    if (!ok() || m_finished) {
        discard();
        return Result::WriteFailed;
    }
    // The size on disk must be what was written: a short file is never
    // allowed to replace a good one.
    struct stat info {};
    errno = 0;
    if (::fstat(m_fd, &info) != 0 || int64(info.st_size) != m_written) {
        noteFailure(errno ? errno : EIO);
        discard();
        return Result::WriteFailed;
    }
    m_finished = true;
    if (sync == Sync::Now && this->sync() != Result::Saved)
        return Result::WriteFailed;
    if (validate && !validate(m_tempPath)) {
        discard();
        return Result::ValidationFailed;
    }
    return Result::Saved;
}

SaveFile::Result SaveFile::sync() {
    if (!m_finished) {
        discard();
        return Result::WriteFailed;
    }
    if (m_fd < 0)
        return Result::Saved;
    const bool synced = ::fsync(m_fd) == 0;
    if (!synced)
        noteFailure(errno);
    const bool closed = ::close(m_fd) == 0;
    if (!closed)
        noteFailure(errno);
    m_fd = -1;
    if (!synced || !closed) {
        discard();
        return Result::WriteFailed;
    }
    return Result::Saved;
}

void SaveFile::syncAll(const std::vector<SaveFile*>& files) {
    Dispatch::apply(files.size(), [&](size_t i) {
        if (files[i])
            files[i]->sync();
    });
}

bool SaveFile::syncFolder(const std::string& folder, std::string& reason) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    // EINVAL: a file system that cannot sync a folder.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    if (!synced)
        reason = std::strerror(errno);
    ::close(fd);
    return synced;
}

SaveFile::Result SaveFile::replaceTarget() {
    if (sync() != Result::Saved)
        return Result::WriteFailed;
    m_finished = false;
    if (std::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        noteFailure(errno);
        discard();
        return Result::RenameFailed;
    }
    m_opened = false;
    return Result::Saved;
}

void SaveFile::noteFailure(int error) {
    if (m_reason.empty() && error != 0)
        m_reason = std::strerror(error);
}

void SaveFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_failed = true;
    m_finished = false;
    if (m_opened && !m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
    m_opened = false;
}

} // namespace G3D
