// The in-memory form of one key-line file (mode files, the global settings file, the language
// file): value lines "\t<Key : Value>" and grouping lines that lookups pass over.
#pragma once

#include <string>
#include <string_view>

#include "core/DocumentText.h"
#include "platform/base/Result.h"

namespace core {

// Whether a value can stand in a key line as it is: a "<" or ">" would end the value early or
// start a key line of its own that later lookups would take for that key, and a line end would
// split the line.
bool IsKeyLineValue(std::wstring_view value);

class SettingsFile {
  public:
    // Records the path and reads the file's text, every byte of it (see DocumentText.h). 1 when
    // a text was loaded; 0 when the file is missing, unreadable, empty or nothing but NULs,
    // which leaves the text empty.
    int Load(const std::wstring& path);
    // The key's value, verbatim: the text from two characters after the colon of "<Key :" up to
    // the next ">". An absent key gives the key itself when keyAsDefault is set, else "".
    std::wstring Lookup(std::wstring_view key, bool keyAsDefault = false) const;
    // Replaces the key's value in the text, or adds "\t<Key : Value>\n" before the first
    // notification section and before "\t<SwitchMode"; a text with neither marker cannot take a
    // new key. The file is not touched.
    void Update(std::wstring_view key, std::wstring_view value);
    // Writes the text to the recorded path with CR LF line ends, in the encoding it was read in.
    // The new content replaces the old at once, so no reader ever sees a shortened file. True
    // when the file was written; false when nothing was: an empty text (the file keeps what it
    // holds), or a path that cannot be written (no such folder, a folder in the file's place, no
    // room, no right).
    [[nodiscard]] bool Save();
    // Empties the text; the document can be loaded again.
    void Release();
    // Whether a save keeps the value as it is: a file of 8-bit text has no byte for a character
    // outside the device's code page and would hold "?" in its place; UTF-16 keeps them all.
    bool Keeps(std::wstring_view value) const;
    // The number of "<Notification" occurrences in the text.
    int CountNotifications() const;

    const std::wstring& Path() const { return path_; }
    // The text itself, for the first-run defaults and the notification sections, which are
    // defined on top of it.
    const std::wstring& Text() const { return text_; }
    std::wstring& Text() { return text_; }

  private:
    std::wstring path_;
    std::wstring text_;
    DocumentEncoding encoding_ = DocumentEncoding::CodePage;
    std::string oddByte_;
};

// Saves the document for a caller that passes the failure on: its reason names the file and
// says whether there was nothing to write or the file could not be written.
platform::Status SaveSettings(SettingsFile& document);

}  // namespace core
