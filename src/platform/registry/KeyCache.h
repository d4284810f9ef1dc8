// The keys this process has found or made, while the database's generation lasts (see
// Database::Generation): an apply opens the same few keys for each of its values, and each
// open would otherwise walk its path one query per name. Only keys that exist are kept.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/registry/RegistryStore.h"

namespace platform::registry {

class KeyCache {
  public:
    // The cache for use now, emptied when what it holds may have changed; null outside a
    // transaction, where another process may change the keys at any moment.
    static KeyCache* For(Database& db);

    const Child* Find(const KeyRef& parent, const std::wstring& folded) const;
    void Add(const KeyRef& parent, std::wstring folded, const Child& child);
    // A key this process has just made: the newest, so the last of its parent's subkeys.
    void AddMade(const KeyRef& parent, std::wstring folded, const Child& child);
    bool KnownAlive(std::int64_t id) const { return alive_.count(id) > 0; }
    void AddAlive(std::int64_t id) { alive_.insert(id); }

    // The names of a key's subkeys in creation order, once they have been listed. Ids are
    // unique over both roots (a root's is its negative number).
    const std::vector<std::wstring>* Subkeys(std::int64_t id) const;
    const std::vector<std::wstring>& SetSubkeys(std::int64_t id, std::vector<std::wstring> names);

  private:
    struct Place {
        int root;
        std::int64_t parent;
        std::wstring folded;
        bool operator==(const Place& o) const {
            return root == o.root && parent == o.parent && folded == o.folded;
        }
    };
    struct PlaceHash {
        std::size_t operator()(const Place& p) const;
    };

    std::uint64_t generation_ = 0;
    std::unordered_map<Place, Child, PlaceHash> children_;
    std::unordered_set<std::int64_t> alive_;
    std::unordered_map<std::int64_t, std::vector<std::wstring>> subkeys_;
};

}  // namespace platform::registry
