#include "foundation/settingnode.h"

settingnode::settingnode(std::string_view name) : settingnode(name, ST_NODE) {}

settingnode::settingnode(std::string_view name, std::uint32_t kind) : m_name(name), m_kind(kind) {}

// The owning list unlinks a node before deleting it, so m_next is empty here and deleting a
// node never walks the rest of its list.
settingnode::~settingnode() = default;

settinglistnode::settinglistnode(std::string_view name) : settingnode(name, ST_LIST) {}

stringsettingnode::stringsettingnode(std::string_view name, std::string_view value)
    : settingnode(name, ST_STRING), m_value(value) {}

intsettingnode::intsettingnode(std::string_view name, std::int32_t value) : settingnode(name, ST_INT), m_value(value) {}

doublesettingnode::doublesettingnode(std::string_view name, double value)
    : settingnode(name, ST_DOUBLE), m_value(value) {}

settinglistnode* as_list(settingnode* node) {
    return node != nullptr && node->kind() == ST_LIST ? static_cast<settinglistnode*>(node) : nullptr;
}
