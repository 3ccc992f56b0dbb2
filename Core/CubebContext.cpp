/*
 * Keeps the context in a function-local static, so the first Context() call runs the constructor
 * and process exit runs the destructor.
 */
#include "Core/CubebContext.h"

#include "Core/Log.h"

#include <cubeb/cubeb.h>

namespace {

const char* const contextName = "Quarvel";

} // namespace

cubeb* CubebContext::Context()
{
    static CubebContext instance;
    return instance.m_context;
}

CubebContext::CubebContext()
{
    if (cubeb_init(&m_context, contextName, nullptr) == CUBEB_OK && m_context) {
        logStream() << "Cubeb initialised using '" << cubeb_get_backend_id(m_context) << "' backend.\n";
    } else {
        // Null is the mark of failure that callers receive and the destructor tests before
        // destroying.
        m_context = nullptr;
        logStream() << "Cubeb Audio Context initialise failed.\n";
    }
}

CubebContext::~CubebContext()
{
    if (!m_context)
        return;
    cubeb_destroy(m_context);
    logStream() << "Destroyed Cubeb Audio Context.\n";
}
