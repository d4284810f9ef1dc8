#include "platform/registry/RegistryText.h"

#include <cstdio>
#include <cstring>

#include "platform/base/Text.h"
#include "platform/storage/Device.h"
#include "platform/storage/Journal.h"

namespace platform {

namespace {

// Two lower-case digits a byte with commas between: the bytes 1 and 255 give "01,ff", and empty
// data gives an empty string.
std::string HexList(const std::vector<BYTE>& data) {
    std::string out;
    out.reserve(data.size() * 3);
    // Holds the longest piece written below: a comma, two digits and the NUL.
    char byte[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", data[i]);
        out += byte;
    }
    return out;
}

// Only REG_BINARY has the bare "hex:" prefix. Other types carry their number in hex, so a
// REG_MULTI_SZ starts with "hex(7):", and ReadData can restore the type from it.
std::string HexTyped(DWORD type, const std::vector<BYTE>& data) {
    if (type == REG_BINARY)
        return "hex:" + HexList(data);
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", type);
    return prefix + HexList(data);
}

// Gives the number only when both the type and the size fit. A REG_DWORD of two bytes gives
// nullopt, and the callers then fall through to the hex form, which loses nothing.
std::optional<DWORD> PlainDword(DWORD type, const std::vector<BYTE>& data) {
    if (type != REG_DWORD || data.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD value;
    // Copied rather than read through a cast pointer, because a byte buffer may not be accessed as
    // a DWORD.
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

// Escaping byte by byte is sound in UTF-8, where the bytes of a multi-byte character are all 0x80
// or above and so never look like a quote or a backslash. The text C:\a comes out as "C:\\a",
// which ReadQuoted turns back.
std::string Quoted(std::wstring_view text) {
    std::string out = "\"";
    for (char c : ToUtf8(text)) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string KeyHeader(const std::wstring& path) {
    return "[" + ToUtf8(path) + "]\n";
}

// A root other than HKEY_CURRENT_USER is spelled HKEY_LOCAL_MACHINE. An empty path gives the
// root's name alone, without a trailing backslash.
std::wstring FullPath(const RegKeyPath& key) {
    std::wstring path =
        key.root == HKEY_CURRENT_USER ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE";
    if (!key.path.empty())
        path += L"\\" + key.path;
    return path;
}

// Directly below a root the name is the whole path, as a key's path never starts with a backslash.
RegKeyPath Child(const RegKeyPath& key, const std::wstring& name) {
    return RegKeyPath{key.root, key.path.empty() ? name : key.path + L"\\" + name};
}

Status ExportKey(Device& device, const RegKeyPath& key, bool headerAlways, std::string& out) {
    auto values = MXB_TRY(RegistryValues(device, key));
    if (headerAlways || !values.empty()) {
        out += KeyHeader(FullPath(key));
        for (const auto& value : values)
            out += FormatRegValue(value) + "\n";
        out += "\n";
    }
    auto subkeys = MXB_TRY(RegistrySubkeys(device, key));
    for (const auto& name : subkeys)
        if (Status s = ExportKey(device, Child(key, name), true, out); !s)
            return s;
    return {};
}

// --- Reading .reg text ---

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // The carriage return is dropped at the end only, which is where it stands after a CRLF text
    // has been split at its line feeds.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Gives -1 for a character that is no hex digit; callers must test for it before calculating with
// the result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "text" with \\ and \" escapes, from the opening quote; `s` is left after the closing one.
Result<std::wstring> ReadQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"')
        return Status::Error("a quoted text was expected");
    std::string text;
    std::size_t i = 1;
    // Leaves `i` on the closing quote. Reaching the end of `s` instead means that there was none.
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"')
            break;
        if (c == '\\') {
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                return Status::Error("only \\\\ and \\\" may follow a backslash in a quoted text");
            // Steps over the backslash and takes the next character as it is, so an escaped quote
            // does not end the text.
            c = s[++i];
        }
        text += c;
    }
    if (i >= s.size())
        return Status::Error("a quoted text has no closing quote");
    s.remove_prefix(i + 1);
    return FromUtf8(text);
}

// An empty list is valid and gives no bytes, so "hex:" is a value of length zero. Blanks around a
// byte are ignored, as in "01, ff".
Result<std::vector<BYTE>> ReadHexList(std::string_view s) {
    std::vector<BYTE> bytes;
    s = Trim(s);
    while (!s.empty()) {
        std::size_t comma = s.find(',');
        // For the last item `comma` is npos, and substr then takes all that is left.
        std::string_view item = Trim(s.substr(0, comma));
        if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0)
            return Status::Error("\"" + std::string(item) + "\" is not a byte in hex (two digits)");
        bytes.push_back(static_cast<BYTE>(HexDigit(item[0]) * 16 + HexDigit(item[1])));
        if (comma == std::string_view::npos)
            break;
        s.remove_prefix(comma + 1);
        // Without this check "01," would end the loop with nothing left and pass as a complete
        // list.
        if (Trim(s).empty())
            return Status::Error("a byte list ends with a comma");
    }
    return bytes;
}

// The digit limit also prevents overflow: callers pass 8, and eight hex digits just fill a DWORD.
// For "1f" the value goes from 1 to 1 * 16 + 15 = 31. `what` only names the spelling in the error.
Result<DWORD> ReadHexNumber(std::string_view s, std::size_t maxDigits, const char* what) {
    if (s.empty() || s.size() > maxDigits)
        return Status::Error(std::string(what) + " needs 1 to " + std::to_string(maxDigits) +
                             " hex digits");
    DWORD value = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0)
            return Status::Error("\"" + std::string(s) + "\" is not a hex number");
        value = value * 16 + static_cast<DWORD>(d);
    }
    return value;
}

// The data of a value line after its "=": "text", dword:, hex:, hex(N):. A lone "-" is a delete
// and gives nullopt.
Result<std::optional<RegValue>> ReadData(std::wstring name, std::string_view s) {
    s = Trim(s);
    if (s == "-")
        return std::optional<RegValue>();
    RegValue value{std::move(name), REG_NONE, {}};
    if (!s.empty() && s.front() == '"') {
        auto text = MXB_TRY(ReadQuoted(s));
        if (!Trim(s).empty())
            return Status::Error("unexpected text after a quoted value");
        value.type = REG_SZ;
        value.data = RegSzData(text);
        return std::optional<RegValue>(std::move(value));
    }
    if (s.rfind("dword:", 0) == 0) {
        auto number = MXB_TRY(ReadHexNumber(Trim(s.substr(6)), 8, "dword:"));
        value.type = REG_DWORD;
        value.data = RegDwordData(number);
        return std::optional<RegValue>(std::move(value));
    }
    if (s.rfind("hex", 0) == 0) {
        std::size_t colon = s.find(':');
        if (colon == std::string_view::npos)
            return Status::Error("hex data needs a colon");
        std::string_view kind = s.substr(3, colon - 3);
        if (kind.empty()) {
            value.type = REG_BINARY;
        } else {
            if (kind.size() < 3 || kind.front() != '(' || kind.back() != ')')
                return Status::Error("\"" + std::string(s.substr(0, colon)) +
                                     "\" is neither hex nor hex(N)");
            value.type = MXB_TRY(ReadHexNumber(kind.substr(1, kind.size() - 2), 8, "hex(N)"));
        }
        auto bytes = MXB_TRY(ReadHexList(s.substr(colon + 1)));
        value.data = std::move(bytes);
        return std::optional<RegValue>(std::move(value));
    }
    return Status::Error("the data is none of \"text\", dword:, hex: or hex(N):");
}

// One parsed instruction. SetValue uses the whole `value`, RemoveValue only its name, and the two
// key kinds leave it empty. `line` is kept so that an error found while applying the change can
// still name its place in the text.
struct Change {
    enum Kind { MakeKey, RemoveKey, SetValue, RemoveValue } kind;
    RegKeyPath key;
    RegValue value;
    int line;
};

Status LineError(int line, const std::string& why) {
    return Status::Error("line " + std::to_string(line) + ": " + why);
}

// Parses the whole text without touching the device. `current` is the key that value lines belong
// to, set by the latest [KEY] line.
Result<std::vector<Change>> ReadRegText(std::string_view text) {
    // Skips a UTF-8 byte order mark, which would otherwise make the header line differ from
    // REGEDIT4.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.remove_prefix(3);
    std::vector<std::string_view> lines;
    // The last line needs no line feed: `end` becomes the text's size, and `start` then passes it
    // and ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<Change> changes;
    std::optional<RegKeyPath> current;
    bool sawHeader = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Taken before continuation lines are joined, so an error in a long hex list names the
        // line on which the value starts.
        int number = static_cast<int>(i + 1);
        std::string line(Trim(lines[i]));
        // A hex list may go on over lines that end in a backslash.
        while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos &&
               i + 1 < lines.size())
            line = line.substr(0, line.size() - 1) + std::string(Trim(lines[++i]));
        if (line.empty() || line.front() == ';')
            continue;
        // Blank lines and ; comments were skipped above, so they may stand before the header.
        if (!sawHeader) {
            if (line != "REGEDIT4")
                return LineError(number, "a REGEDIT4 text starts with the line REGEDIT4");
            sawHeader = true;
            continue;
        }
        if (line.front() == '[') {
            // A lone "[" fails here as well, so the line has at least two characters and size() -
            // 2 below cannot wrap around.
            if (line.back() != ']')
                return LineError(number, "a key line ends with ]");
            std::string_view inner = std::string_view(line).substr(1, line.size() - 2);
            bool remove = !inner.empty() && inner.front() == '-';
            if (remove)
                inner.remove_prefix(1);
            auto key = ParseRegistryPath(FromUtf8(inner));
            if (!key)
                return LineError(number, key.message());
            if (remove) {
                changes.push_back({Change::RemoveKey, key.value(), {}, number});
                // A deleted key takes no values: a value line that follows is refused until
                // another [KEY] line.
                current.reset();
            } else {
                changes.push_back({Change::MakeKey, key.value(), {}, number});
                current = key.value();
            }
            continue;
        }
        std::string_view rest = line;
        std::wstring name;
        // @ stands for the value with the empty name, so `name` stays empty.
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else if (rest.front() == '"') {
            auto quoted = ReadQuoted(rest);
            if (!quoted)
                return LineError(number, quoted.message());
            name = std::move(quoted.value());
            if (name.find(L'\0') != std::wstring::npos)
                return LineError(number, "a value name cannot hold a NUL character");
        } else {
            return LineError(number, "neither a [key] nor a \"name\"=value line");
        }
        rest = Trim(rest);
        if (rest.empty() || rest.front() != '=')
            return LineError(number, "a value name is followed by =");
        if (!current)
            return LineError(number, "a value comes before any key");
        // The name is copied into the call because the delete case below still needs it.
        auto data = ReadData(name, rest.substr(1));
        if (!data)
            return LineError(number, data.message());
        if (data.value())
            changes.push_back({Change::SetValue, *current, std::move(*data.value()), number});
        else
            changes.push_back(
                {Change::RemoveValue, *current, RegValue{std::move(name), REG_NONE, {}}, number});
    }
    // Reached without a header only if every line was blank or a comment.
    if (!sawHeader)
        return Status::Error("an empty text is not a REGEDIT4 text");
    return changes;
}

}  // namespace

// Tries the readable spellings first and ends with hex, which can hold any type and any bytes. A
// REG_DWORD of 2 named Volume gives "Volume"=dword:00000002.
std::string FormatRegValue(const RegValue& value) {
    std::string line = value.name.empty() ? "@" : Quoted(value.name);
    line += '=';
    if (auto number = PlainDword(value.type, value.data)) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", *number);
        return line + digits;
    }
    if (value.type == REG_SZ) {
        // A REG_SZ that does not pass as plain text goes on to the hex form below and keeps its
        // exact bytes.
        if (auto text = PlainSzText(value.data))
            return line + Quoted(*text);
    }
    return line + HexTyped(value.type, value.data);
}

Result<std::string> ExportRegistry(Device& device, std::wstring_view keyPath) {
    std::string out = "REGEDIT4\n\n";
    if (keyPath.empty()) {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            if (Status s = ExportKey(device, RegKeyPath{root, L""}, false, out); !s)
                return s;
        return out;
    }
    auto key = MXB_TRY(ParseRegistryPath(keyPath));
    if (Status s = ExportKey(device, key, !key.path.empty(), out); !s)
        return s;
    return out;
}

Status ImportRegistry(Device& device, std::string_view text) {
    auto changes = MXB_TRY(ReadRegText(text));
    Status failure;
    Database& db = device.Db();
    bool ok = db.Write([&] {
        for (const auto& change : changes) {
            Status done;
            switch (change.kind) {
                case Change::MakeKey:
                    done = PutRegistryKey(device, change.key);
                    break;
                case Change::SetValue:
                    done = PutRegistryValue(device, change.key, change.value);
                    break;
                // Deleting what is not there is no error: the text's wish is met.
                case Change::RemoveKey:
                    if (RegistryValues(device, change.key))
                        done = DeleteRegistryKey(device, change.key);
                    break;
                case Change::RemoveValue:
                    if (auto values = RegistryValues(device, change.key)) {
                        for (const auto& v : values.value())
                            if (EqualsNoCase(v.name, change.value.name))
                                done = DeleteRegistryValue(device, change.key, change.value.name);
                    }
                    break;
            }
            if (!done) {
                failure = LineError(change.line, done.message());
                return false;
            }
        }
        return true;
    });
    if (!failure)
        return failure;
    return ok ? Status()
              : Status::Error("cannot write the registry: the device database refused the write");
}

Result<std::string> RegistryValueText(Device& device, std::wstring_view keyPath,
                                      const std::optional<std::wstring>& name) {
    auto key = MXB_TRY(ParseRegistryPath(keyPath));
    auto values = MXB_TRY(RegistryValues(device, key));
    std::string out;
    for (const auto& value : values)
        if (!name || EqualsNoCase(value.name, *name))
            out += FormatRegValue(value) + "\n";
    if (name && out.empty())
        return Status::Error("no value " + (name->empty() ? std::string("@") : ToUtf8(*name)) +
                             " in " + ToUtf8(FullPath(key)));
    return out;
}

Result<RegValue> ParseValueSpec(std::wstring_view name, std::string_view typed) {
    if (typed.rfind("sz:", 0) == 0)
        return RegValue{std::wstring(name), REG_SZ, RegSzData(FromUtf8(typed.substr(3)))};
    if (typed.rfind("dword:", 0) == 0) {
        std::string_view digits = typed.substr(6);
        if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0)
            digits.remove_prefix(2);
        auto number = MXB_TRY(ReadHexNumber(digits, 8, "dword:"));
        return RegValue{std::wstring(name), REG_DWORD, RegDwordData(number)};
    }
    if (typed.rfind("hex", 0) == 0) {
        auto data = MXB_TRY(ReadData(std::wstring(name), typed));
        return std::move(*data);
    }
    return Status::Error("\"" + std::string(typed) +
                         "\" is none of dword:HEX, sz:TEXT, hex:BYTES or hex(N):BYTES");
}

// Unlike a .reg line, this spells a REG_MULTI_SZ as readable texts. Data that does not fit its
// type falls through to the same hex form as in an export.
std::string JournalRegData(DWORD type, const std::vector<BYTE>& data) {
    if (auto number = PlainDword(type, data))
        return "dword:" + JournalHex(*number);
    if (type == REG_SZ) {
        if (auto text = PlainSzText(data))
            return "sz:" + JournalText(*text);
    }
    if (type == REG_MULTI_SZ) {
        if (auto texts = PlainMultiSzTexts(data)) {
            std::string out = "multi_sz:";
            for (std::size_t i = 0; i < texts->size(); ++i)
                out += (i ? "," : "") + JournalText((*texts)[i]);
            return out;
        }
    }
    return HexTyped(type, data);
}

}  // namespace platform
