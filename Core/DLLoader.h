#pragma once
// Opens a run-time library and makes instances of a class it implements
// through two exported C functions: an allocator returning a new T* and a
// deleter freeing it. Instances are owned by shared pointers that free them
// through the deleter, so they must be released before the library is closed.

#include "Core/Log.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <string>

namespace dlloader {

template <class T>
class IDLLoader {
public:
    virtual ~IDLLoader() = default;
    virtual void DLOpenLib() = 0;
    virtual std::shared_ptr<T> DLGetInstance() = 0;
    virtual void DLCloseLib() = 0;
};

template <class T>
class DLLoader : public IDLLoader<T> {
public:
    DLLoader() = default;
    DLLoader(const std::string& path, const std::string& allocator, const std::string& deleter)
        : m_path(path), m_allocator(allocator), m_deleter(deleter) {}
    // Does not close the library: instances may outlive the loader.
    ~DLLoader() override = default;

    void setLibrary(const std::string& path, const std::string& allocator, const std::string& deleter) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_path = path;
        m_allocator = allocator;
        m_deleter = deleter;
    }

    void DLOpenLib() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        logStream() << "Loading Dynamic Library: " << m_path << "\n";
        m_handle = dlopen(m_path.c_str(), RTLD_LAZY | RTLD_NOW);
        if (!m_handle)
            logError();
    }

    // Empty when no library is open or either symbol is missing (the
    // library is then closed).
    std::shared_ptr<T> DLGetInstance() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        using Allocator = T* (*)();
        using Deleter = void (*)(T*);
        void* allocator = m_handle ? dlsym(m_handle, m_allocator.c_str()) : nullptr;
        void* deleter = m_handle ? dlsym(m_handle, m_deleter.c_str()) : nullptr;
        if (!allocator || !deleter) {
            closeLocked();
            logError();
            return nullptr;
        }
        auto allocate = reinterpret_cast<Allocator>(allocator);
        auto destroy = reinterpret_cast<Deleter>(deleter);
        T* instance = allocate();
        if (!instance)
            return nullptr;
        return std::shared_ptr<T>(instance, [destroy](T* p) { destroy(p); });
    }

    void DLCloseLib() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        closeLocked();
    }

    bool isOpen() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handle != nullptr;
    }
    const std::string& path() const { return m_path; }

private:
    void closeLocked() {
        if (m_handle && dlclose(m_handle) != 0)
            logError();
        m_handle = nullptr;
    }
    static void logError() {
        if (const char* text = dlerror())
            logStream() << text << "\n";
    }

    // Guards the handle and the names: parallel model loads share one loader.
    mutable std::mutex m_mutex;
    void* m_handle = nullptr;
    std::string m_path;
    std::string m_allocator;
    std::string m_deleter;
};

} // namespace dlloader
