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

// The key a command names; fails with the reason when the text names none.
platform::Result<platform::RegKeyPath> KeyOf(const std::string& text) {
    return platform::ParseRegistryPath(platform::FromUtf8(text));
}

struct KeyTarget {
    platform::Device& device;
    platform::RegKeyPath key;
};

// The device a command on one key works on, and the key; nullopt after telling why.
std::optional<KeyTarget> OpenKeyTarget(const std::string& text) {
    platform::Device* device = OpenDevice();
    if (!device)
        return std::nullopt;
    auto key = KeyOf(text);
    if (!key) {
        Fail(key.message());
        return std::nullopt;
    }
    return KeyTarget{*device, key.value()};
}

int Done(const platform::Status& status) {
    return status ? kExitOk : Fail(status.message());
}

}  // namespace

int RunRegGet(const Invocation& in) {
    auto target = OpenKeyTarget(in.words[0]);
    if (!target)
        return kExitFailed;
    auto text = platform::RegistryValueText(target->device, platform::FromUtf8(in.words[0]),
                                            OptionalWord(in, 1));
    if (!text)
        return Fail(text.message());
    std::fputs(text->c_str(), stdout);
    return kExitOk;
}

int RunRegSet(const Invocation& in) {
    auto target = OpenKeyTarget(in.words[0]);
    if (!target)
        return kExitFailed;
    auto value = platform::ParseValueSpec(platform::FromUtf8(in.words[1]), in.words[2]);
    if (!value)
        return Fail(value.message());
    return Done(platform::PutRegistryValue(target->device, target->key, value.value()));
}

int RunRegDelete(const Invocation& in) {
    auto target = OpenKeyTarget(in.words[0]);
    if (!target)
        return kExitFailed;
    if (auto name = OptionalWord(in, 1))
        return Done(platform::DeleteRegistryValue(target->device, target->key, *name));
    // A root holds the whole of the phone's settings of its kind: that is a device to make
    // anew (init --force), not a key to delete.
    if (target->key.path.empty())
        return Fail("will not delete the whole of " + in.words[0] + "; name a key below it");
    return Done(platform::DeleteRegistryKey(target->device, target->key));
}

int RunRegExport(const Invocation& in) {
    platform::Device* device = OpenDevice();
    if (!device)
        return kExitFailed;
    std::wstring key = in.words.empty() ? std::wstring() : platform::FromUtf8(in.words[0]);
    if (!key.empty())
        if (auto parsed = KeyOf(in.words[0]); !parsed)
            return Fail(parsed.message());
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
