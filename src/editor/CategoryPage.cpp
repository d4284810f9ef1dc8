#include "editor/CategoryPage.h"

namespace editor {

std::wstring EditorHost::Value(std::wstring_view key) {
    return Document().Lookup(key);
}

void EditorHost::Store(std::wstring_view key, std::wstring_view value) {
    Document().Update(key, value);
    SetChanged();
}

}  // namespace editor
