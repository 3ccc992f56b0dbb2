#include "Base/FileSystem.h"

#include "Base/SaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace G3D {

bool FileSystem::exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(fs::path(path), ec);
}

bool FileSystem::isFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

bool FileSystem::isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(fs::path(path), ec);
}

int64 FileSystem::size(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(fs::path(path), ec);
    return ec ? -1 : static_cast<int64>(n);
}

bool FileSystem::moveFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(fs::path(from), fs::path(to), ec);
    if (!ec)
        return true;
    if (ec != std::errc::cross_device_link)
        return false;
    if (!copyFile(from, to))
        return false;
    return removeFile(from);
}

bool FileSystem::copyFile(const std::string& from, const std::string& to) {
    std::string reason;
    return copyFile(from, to, reason);
}

bool FileSystem::copyFile(const std::string& from, const std::string& to, std::string& reason) {
    // O_NONBLOCK: a FIFO at from is refused below instead of waiting for a
    // writer; reads of a regular file do not heed it.
    const int source = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (source < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        // Only a regular file is copied: a folder, device or FIFO is not.
        const int error = errno;
        reason = std::strerror(info.st_mode == 0 ? error : S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        ::close(source);
        return false;
    }
    SaveFile file(to);
    std::vector<char> buffer(size_t(1) << 16);
    bool ok = file.ok();
    while (ok) {
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            if (!ok)
                reason = std::strerror(errno);
            break;
        }
        ok = file.write(buffer.data(), int64(got));
    }
    ::close(source);
    if (ok && file.commit() == SaveFile::Result::Saved)
        return true;
    if (reason.empty())
        reason = file.failureReason().empty() ? std::strerror(EIO) : file.failureReason();
    return false;
}

bool FileSystem::removeFile(const std::string& path) {
    std::error_code ec;
    return fs::remove(fs::path(path), ec) && !ec;
}

bool FileSystem::createDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(fs::path(path), ec);
    return isDirectory(path);
}

namespace {

void listMatching(const std::string& pattern, std::vector<std::string>& names, bool includePath, bool filesOnly) {
    names.clear();
    const auto slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : pattern.substr(0, slash));
    const std::string glob = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!FilePath::matches(glob.empty() ? "*" : glob, name))
            continue;
        std::error_code typeError;
        if (filesOnly && !it->is_regular_file(typeError))
            continue;
        names.push_back(includePath ? FilePath::concat(folder, name) : name);
    }
    std::sort(names.begin(), names.end());
}

} // namespace

void FileSystem::getFiles(const std::string& pattern, std::vector<std::string>& names, bool includePath) {
    listMatching(pattern, names, includePath, true);
}

void FileSystem::list(const std::string& pattern, std::vector<std::string>& names, bool includePath) {
    listMatching(pattern, names, includePath, false);
}

std::string FilePath::parent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FilePath::base(const std::string& path) {
    const std::string name = baseExt(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FilePath::ext(const std::string& path) {
    const std::string name = baseExt(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FilePath::noExt(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string FilePath::concat(const std::string& a, const std::string& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    if (aSlash && bSlash)
        return a + b.substr(1);
    if (aSlash || bSlash)
        return a + b;
    return a + "/" + b;
}

std::string FilePath::removeTrailingSlash(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::string FilePath::makeLegalFilename(const std::string& name, size_t maxLength) {
    std::string r;
    r.reserve(name.size());
    for (unsigned char c : name) {
        const bool illegal = c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                             c == '"' || c == '<' || c == '>' || c == '|';
        r.push_back(illegal ? '_' : static_cast<char>(c));
    }
    if (r.size() > maxLength) {
        size_t cut = maxLength;
        // Step back over UTF-8 continuation bytes so no character is split.
        while (cut > 0 && (static_cast<unsigned char>(r[cut]) & 0xC0) == 0x80)
            --cut;
        r.resize(cut);
    }
    if (r.empty() || r.find_first_not_of('.') == std::string::npos)
        r = "_";
    return r;
}

bool FilePath::isSingleName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

bool FilePath::matches(const std::string& glob, const std::string& name) {
    // Iterative wildcard match with one back-tracking point: linear in practice.
    size_t g = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (g < glob.size() && (glob[g] == '?' || glob[g] == name[n])) {
            ++g;
            ++n;
        } else if (g < glob.size() && glob[g] == '*') {
            star = g++;
            mark = n;
        } else if (star != std::string::npos) {
            g = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*')
        ++g;
    return g == glob.size();
}

} // namespace G3D
