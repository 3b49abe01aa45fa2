#pragma once
// A numbered array of loaded resources (bitmaps or sounds) described by one settings file.
// Game data names resources by index; an element that failed to load, and any bad index,
// gives the bin's empty default element, so a missing file shows nothing instead of failing.

#include "foundation/badfiles.h"
#include "foundation/log.h"
#include "foundation/settings.h"

#include <concepts>
#include <functional>
#include <string>
#include <vector>

// What a bin element must offer: empty construction, loading from a file, copying.
template <class T>
concept bin_element = std::default_initializable<T> && std::copyable<T> && requires(T element, const char* path) {
    { element.load(path) } -> std::convertible_to<bool>;
};

template <class T>
class resourcebin {
    // Checked here rather than in the template head, so globals.h can declare the bins.
    static_assert(bin_element<T>, "a bin element needs empty construction, load(const char*) and copying");

public:
    // More elements than this is a broken file, not a bin.
    static constexpr int max_size = 65536;

    resourcebin() = default;
    virtual ~resourcebin() = default;
    resourcebin(const resourcebin& other) { *this = other; }
    resourcebin& operator=(const resourcebin& other);

    // stopped, when given, is asked before each file: once it says yes the bin is emptied and
    // false returned, so a program that ends during loading neither waits for the rest nor
    // keeps a half-filled bin.
    bool initialize(const char* path, const std::function<bool()>& stopped = {});
    T& operator[](int index);
    int size() const { return static_cast<int>(m_array.size()); }
    void release() { m_array.clear(); }

private:
    bool fill(settings& store, const char* path, int count, const std::string& directory,
              const std::function<bool()>& stopped);

    std::vector<T> m_array;
    T m_default;
};

// Bins are copied so each player can recolour its own unit graphics: where the element type
// can make an independent copy, every element gets one, so no two players share pixels.
template <class T>
resourcebin<T>& resourcebin<T>::operator=(const resourcebin& other) {
    if (this == &other)
        return *this;
    std::vector<T> copies(other.m_array.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if constexpr (requires(T& to, const T& from) { to.copy_from(from); })
            copies[i].copy_from(other.m_array[i]);
        else
            copies[i] = other.m_array[i];
    }
    m_array = std::move(copies);
    return *this;
}

template <class T>
bool resourcebin<T>::initialize(const char* path, const std::function<bool()>& stopped) {
    if (path == nullptr) {
        write_log("resourcebin::initialize() NULL filename passed.\n");
        return false;
    }
    release();

    settings store;
    if (!store.load(path)) {
        write_log("resourcebin::initialize() Error loading settings file: %s\n", path);
        return false;
    }
    std::optional<std::int32_t> count = store.get_int(path, "main", "size");
    std::optional<std::string> directory = store.get_string(path, "main", "directory");
    if (!count || !directory) {
        write_log("resourcebin::initialize() Array size or directory path not found in ini file: %s\n", path);
        return false;
    }
    if (*count < 0 || *count > max_size) {
        write_log("resourcebin::initialize() Array size %i is outside 0 to %i in ini file: %s\n", *count, max_size,
                  path);
        return false;
    }
    return fill(store, path, *count, *directory, stopped);
}

template <class T>
bool resourcebin<T>::fill(settings& store, const char* path, int count, const std::string& directory,
                          const std::function<bool()>& stopped) {
    m_array.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (stopped && stopped()) {
            release();
            return false;
        }
        std::optional<std::string> name = store.get_string(path, "resources", std::to_string(i).c_str());
        if (!name) {
            write_log("resourcebin::initialize() Failed to find resource name under index %i\n", i);
            m_array[i] = m_default;
            continue;
        }
        // The directory is put directly before the name: it carries its own separator.
        if (!m_array[i].load((directory + *name).c_str())) {
            write_log("resourcebin::initialize() Resource failed to load, check %s under index %i\n", path, i);
            report_bad_file(directory + *name, "missing or damaged");
            m_array[i] = m_default;
        }
    }
    return true;
}

template <class T>
T& resourcebin<T>::operator[](int index) {
    if (index < 0 || index >= size()) {
        write_log("resourcebin::operator[]() (l-val) Invalid array index passed: Index %i with only %i elements in "
                  "the array.\n",
                  index, size());
        return m_default;
    }
    return m_array[static_cast<std::size_t>(index)];
}
