#pragma once
// An environment variable set for the life of the object, and put back as it was after.

#include <cstdlib>
#include <string>

class scoped_env {
public:
    scoped_env(const char* name, const char* value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv(name, value, 1);
    }
    ~scoped_env() {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};
