#pragma once
// A named pipe standing for a file on a stalled mount: whoever opens it for
// reading waits, inside open(), until release() lets a writer in, which
// writes the bytes and closes. The bytes fit the pipe's buffer, so the
// writer never waits on the reader; an open still waiting when the object
// goes is let through, so no thread is left stuck.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>

class StalledFile {
public:
    // Linux gives a pipe 64 KiB before a writer waits.
    static constexpr size_t kMaxBytes = 60000;

    StalledFile(std::string path, std::string bytes) : m_path(std::move(path)), m_bytes(std::move(bytes))
    {
        m_made = m_bytes.size() <= kMaxBytes && ::mkfifo(m_path.c_str(), 0600) == 0;
    }
    StalledFile(const StalledFile&) = delete;
    StalledFile& operator=(const StalledFile&) = delete;
    ~StalledFile()
    {
        if (!m_made)
            return;
        release();
        // A reader end of our own lets the writer's open return when no one
        // else ever opened the pipe; it stays open until the writer is done.
        const int reader = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        if (reader >= 0)
            ::close(reader);
        ::unlink(m_path.c_str());
    }

    bool made() const { return m_made; }
    const std::string& path() const { return m_path; }

    // Lets the waiting (or the next) reader in: its open returns and it
    // reads the bytes, then the end of the file.
    void release()
    {
        if (!m_made || m_writer.joinable())
            return;
        m_writer = std::thread([this] {
            // A reader that leaves early gives this thread an error, not the
            // process a signal.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            const int fd = ::open(m_path.c_str(), O_WRONLY);
            if (fd < 0)
                return;
            size_t done = 0;
            while (done < m_bytes.size()) {
                const ssize_t wrote = ::write(fd, m_bytes.data() + done, m_bytes.size() - done);
                if (wrote <= 0)
                    break;
                done += size_t(wrote);
            }
            ::close(fd);
        });
    }

private:
    std::string m_path;
    std::string m_bytes;
    bool m_made = false;
    std::thread m_writer;
};

// The bytes of a WAV file of that many seconds of an 8 kHz mono 16-bit tone,
// made by sox at scratch (which is left behind); empty when sox fails.
inline std::string toneWavBytes(const std::string& scratch, double seconds)
{
    const std::string command = "sox -D -n -r 8000 -c 1 -b 16 '" + scratch + "' synth " + std::to_string(seconds) +
                                " sine 440";
    if (std::system(command.c_str()) != 0)
        return std::string();
    std::ifstream in(scratch, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A reproducer as the fuzzer found it, without the first byte, which chose
// the file type; empty when it cannot be read.
inline std::string hostileFixtureBytes(const std::string& name)
{
    std::ifstream in(std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size() > 1 ? bytes.substr(1) : std::string();
}
