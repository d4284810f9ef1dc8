// A program that holds the editor's page table, for the link tests beside mxb_tests_editor: built
// from the editor's objects with every page it links, and with a page's file left out it must
// not (the row's factory is undefined).
#include "editor/Categories.h"

int main(int argc, char**) {
    // Indexed at run time, so the whole table and every factory in it are kept.
    return editor::kCategories[static_cast<unsigned>(argc) % editor::kCategoryCount].make ? 0 : 1;
}
