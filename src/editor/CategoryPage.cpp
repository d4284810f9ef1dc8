/*
 * Builds the pages' shared helpers on EditorHost's virtual methods: values pass through the mode
 * document as text, and storing one also sets the change flag.
 */
#include "editor/CategoryPage.h"

#include <string>

#include "core/Decimal.h"

using namespace core;

namespace editor {

std::wstring EditorHost::Value(std::wstring_view key) {
    return Document().Lookup(key);
}

void EditorHost::Store(std::wstring_view key, std::wstring_view value) {
    Document().Update(key, value);
    SetChanged();
}

void EditorHost::SelectStoredPosition(QWidget* list, std::wstring_view key) {
    Window().SelectEntry(list, DecimalValue(Value(key)));
}

void EditorHost::StoreChosenPosition(QWidget* list, std::wstring_view key) {
    // Position 0 is a real choice and is stored as "0".
    if (const int position = Window().SelectedEntry(list); position >= 0)
        Store(key, std::to_wstring(position));
}

}  // namespace editor
