// reg get|set|delete|export|import: the device's registry for people and scripts. These are the
// device's own changes, not the program's calls, so they reach the registry through the
// device's own access, which makes keys as needed and leaves the journal to the program.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "device/Commands.h"
#include "platform/base/Text.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryByPath.h"
#include "platform/registry/RegistryText.h"

namespace mxbdevice {

namespace {

std::optional<std::wstring> OptionalWord(const Invocation& in, std::size_t index) {
    if (in.words.size() <= index)
        return std::nullopt;
    return platform::FromUtf8(in.words[index]);
}

// The key a command names; a text that names none is a wrong command line.
platform::Result<platform::RegKeyPath> KeyOf(const std::string& text) {
    return platform::ParseRegistryPath(platform::FromUtf8(text));
}

int Done(const platform::Status& status) {
    return status ? kExitOk : Fail(status.message());
}

}  // namespace

int RunRegGet(const Invocation& in) {
    if (auto key = KeyOf(in.words[0]); !key)
        return UsageError(in, key.message());
    platform::Device* device = OpenDevice();
    if (!device)
        return kExitFailed;
    auto text =
        platform::RegistryValueText(*device, platform::FromUtf8(in.words[0]), OptionalWord(in, 1));
    if (!text)
        return Fail(text.message());
    std::fputs(text->c_str(), stdout);
    return kExitOk;
}

int RunRegSet(const Invocation& in) {
    auto key = KeyOf(in.words[0]);
    if (!key)
        return UsageError(in, key.message());
    auto value = platform::ParseValueSpec(platform::FromUtf8(in.words[1]), in.words[2]);
    if (!value)
        return UsageError(in, value.message());
    platform::Device* device = OpenDevice();
    if (!device)
        return kExitFailed;
    return Done(platform::PutRegistryValue(*device, key.value(), value.value()));
}

int RunRegDelete(const Invocation& in) {
    auto key = KeyOf(in.words[0]);
    if (!key)
        return UsageError(in, key.message());
    platform::Device* device = OpenDevice();
    if (!device)
        return kExitFailed;
    if (auto name = OptionalWord(in, 1))
        return Done(platform::DeleteRegistryValue(*device, key.value(), *name));
    // A root holds the whole of the phone's settings of its kind: that is a device to make
    // anew (init --force), not a key to delete.
    if (key->path.empty())
        return Fail("will not delete the whole of " + in.words[0] + "; name a key below it");
    return Done(platform::DeleteRegistryKey(*device, key.value()));
}

int RunRegExport(const Invocation& in) {
    std::wstring key = in.words.empty() ? std::wstring() : platform::FromUtf8(in.words[0]);
    if (!key.empty())
        if (auto parsed = KeyOf(in.words[0]); !parsed)
            return UsageError(in, parsed.message());
    platform::Device* device = OpenDevice();
    if (!device)
        return kExitFailed;
    auto text = platform::ExportRegistry(*device, key);
    if (!text)
        return Fail(text.message());
    std::fwrite(text->data(), 1, text->size(), stdout);
    return kExitOk;
}

int RunRegImport(const Invocation& in) {
    const std::string& file = in.words[0];
    std::string text;
    if (file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream stream(file, std::ios::binary);
        if (!stream)
            return Fail("cannot read " + file);
        std::ostringstream content;
        content << stream.rdbuf();
        text = content.str();
    }
    platform::Device* device = OpenDevice();
    if (!device)
        return kExitFailed;
    platform::Status imported = platform::ImportRegistry(*device, text);
    if (!imported)
        return Fail(file + ": " + imported.message());
    return kExitOk;
}

}  // namespace mxbdevice
