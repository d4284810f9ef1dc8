/*
 * Holds the registry keys and subkey lists already looked up, in one instance shared by the whole
 * process. For is the way in: it empties all three containers together when the database
 * generation has changed, so callers need to ask it again rather than keep its pointer.
 */
#include "platform/registry/KeyCache.h"

#include <functional>

#include "platform/storage/Database.h"

namespace platform::registry {

KeyCache* KeyCache::For(Database& db) {
    static KeyCache cache;
    if (!db.InTransaction())
        return nullptr;
    // Generations are unique in the process, so another database never passes for this.
    if (cache.generation_ != db.Generation()) {
        cache.children_.clear();
        cache.alive_.clear();
        cache.subkeys_.clear();
        cache.generation_ = db.Generation();
    }
    return &cache;
}

const Child* KeyCache::Find(const KeyRef& parent, const std::wstring& folded) const {
    auto it = children_.find(Place{parent.root, parent.id, folded});
    return it == children_.end() ? nullptr : &it->second;
}

void KeyCache::Add(const KeyRef& parent, std::wstring folded, const Child& child) {
    // emplace leaves an entry that is already there as it was.
    children_.emplace(Place{parent.root, parent.id, std::move(folded)}, child);
    alive_.insert(child.id);
}

void KeyCache::AddMade(const KeyRef& parent, std::wstring folded, const Child& child) {
    // Only a list that was already read is extended. Starting one here would make a single name
    // pass for the complete list.
    if (auto it = subkeys_.find(parent.id); it != subkeys_.end())
        it->second.push_back(child.name);
    Add(parent, std::move(folded), child);
}

const std::vector<std::wstring>* KeyCache::Subkeys(std::int64_t id) const {
    auto it = subkeys_.find(id);
    return it == subkeys_.end() ? nullptr : &it->second;
}

const std::vector<std::wstring>& KeyCache::SetSubkeys(std::int64_t id,
                                                      std::vector<std::wstring> names) {
    return subkeys_[id] = std::move(names);
}

std::size_t KeyCache::PlaceHash::operator()(const Place& p) const {
    return std::hash<std::wstring>()(p.folded) ^
           (std::hash<std::int64_t>()(p.parent) * 31 + static_cast<std::size_t>(p.root));
}

}  // namespace platform::registry
