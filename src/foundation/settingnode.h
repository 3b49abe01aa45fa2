#pragma once
// The nodes of a settings tree. A file or a section is a list node holding further nodes;
// a value is a string, int or double node. Each node is linked to the next one of its
// settinglist, which owns it.

#include "foundation/settinglist.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

inline constexpr std::uint32_t ST_NODE = 0;  // a plain named node, only ever copied
inline constexpr std::uint32_t ST_LIST = 1;  // a file or a section
inline constexpr std::uint32_t ST_STRING = 2;
inline constexpr std::uint32_t ST_INT = 3;
inline constexpr std::uint32_t ST_DOUBLE = 4;

class settingnode {
public:
    explicit settingnode(std::string_view name);
    virtual ~settingnode();
    settingnode(const settingnode&) = delete;
    settingnode& operator=(const settingnode&) = delete;

    const std::string& name() const { return m_name; }
    std::uint32_t kind() const { return m_kind; }
    // Walking a list that other threads may append to needs the global lock.
    settingnode* next() const { return m_next.get(); }

protected:
    settingnode(std::string_view name, std::uint32_t kind);

private:
    friend class settinglist;  // only the owning list links and unlinks nodes

    std::string m_name;
    std::uint32_t m_kind;
    std::unique_ptr<settingnode> m_next;
};

class settinglistnode : public settingnode {
public:
    explicit settinglistnode(std::string_view name);

    settinglist& children() { return m_children; }
    const settinglist& children() const { return m_children; }

private:
    settinglist m_children;
};

class stringsettingnode : public settingnode {
public:
    stringsettingnode(std::string_view name, std::string_view value);

    const std::string& value() const { return m_value; }
    void set_value(std::string_view value) { m_value = value; }

private:
    std::string m_value;
};

class intsettingnode : public settingnode {
public:
    intsettingnode(std::string_view name, std::int32_t value);

    std::int32_t value() const { return m_value; }
    void set_value(std::int32_t value) { m_value = value; }

private:
    std::int32_t m_value;
};

class doublesettingnode : public settingnode {
public:
    doublesettingnode(std::string_view name, double value);

    double value() const { return m_value; }
    void set_value(double value) { m_value = value; }

private:
    double m_value;
};

// The node as a list node, or null when it is none (or null itself).
settinglistnode* as_list(settingnode* node);
