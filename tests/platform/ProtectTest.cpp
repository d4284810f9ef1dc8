// Data protection with the device key: sealing, unsealing, and what must not unseal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/protect/Protect.h"
#include "support/TempDevice.h"

namespace {

// Seals a text and hands back a copy of the bytes. The blob type has no const pointer, hence the
// cast.
std::vector<BYTE> Seal(const std::string& text, DATA_BLOB* entropy = nullptr) {
    DATA_BLOB in{static_cast<DWORD>(text.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
    DATA_BLOB out{};
    EXPECT_TRUE(
        CryptProtectData(&in, L"SIM", entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
    std::vector<BYTE> sealed(out.pbData, out.pbData + out.cbData);
    // The output buffer belongs to the caller. It is released only after the copy, and LocalFree
    // returns null when it succeeds.
    EXPECT_EQ(LocalFree(out.pbData), nullptr);
    return sealed;
}

// The unsealed text, or nullopt with GetLastError().
std::optional<std::string> Unseal(std::vector<BYTE> sealed, DATA_BLOB* entropy = nullptr) {
    // The bytes are taken by value because the blob needs a writable pointer.
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), sealed.data()};
    DATA_BLOB out{};
    LPWSTR description = nullptr;
    if (!CryptUnprotectData(&in, &description, entropy, nullptr, nullptr, 0, &out))
        return std::nullopt;
    // Built with its length, since the unsealed data has no terminating NUL to rely on.
    std::string text(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    // The description is a second allocation that the caller must release.
    LocalFree(description);
    return text;
}

TEST(Protect, SealedDataUnsealsOnItsDevice) {
    mxbtest::TempDevice device;
    // Sealing adds a fixed 40 bytes, so these texts give 44, 40 and 540. The empty text shows that
    // no data is still a valid content.
    for (const std::string& text : {std::string("1234"), std::string(), std::string(500, 'x')}) {
        SCOPED_TRACE(text.size());
        auto sealed = Seal(text);
        EXPECT_EQ(sealed.size(), 24 + 16 + text.size()) << "nonce, authenticator and the data";
        EXPECT_EQ(Unseal(sealed), text);
    }
    EXPECT_NE(Seal("1234"), Seal("1234")) << "each seal has a fresh nonce";
}

TEST(Protect, ChangedOrCutOrForeignDataDoesNotUnseal) {
    mxbtest::TempDevice device;
    const auto sealed = Seal("1234");
    struct Case {
        const char* why;
        std::vector<BYTE> blob;
    };
    std::vector<Case> cases;
    // With 44 bytes in all, these are the first and last byte of the nonce, the first of the
    // authenticator at 24, and the last data byte at 43.
    for (std::size_t at : {std::size_t{0}, std::size_t{23}, std::size_t{24}, sealed.size() - 1}) {
        auto changed = sealed;
        changed[at] ^= 0x01;
        cases.push_back({"one bit changed (nonce, authenticator or data)", changed});
    }
    cases.push_back({"the last byte cut off", std::vector<BYTE>(sealed.begin(), sealed.end() - 1)});
    // 39 bytes are one fewer than an empty text needs when sealed.
    cases.push_back({"shorter than nonce and authenticator",
                     std::vector<BYTE>(sealed.begin(), sealed.begin() + 39)});
    cases.push_back({"a code in clear text, as older files hold it", {'1', '2', '3', '4'}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared for each row, so the error checked below comes from this call.
        SetLastError(0);
        EXPECT_FALSE(Unseal(c.blob));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    std::string salt = "salt";
    // The blob only points into the string, which must outlive the calls. Its length of 4 leaves
    // out the NUL.
    DATA_BLOB entropy{4, reinterpret_cast<BYTE*>(salt.data())};
    auto salted = Seal("1234", &entropy);
    EXPECT_EQ(Unseal(salted, &entropy), "1234");
    EXPECT_FALSE(Unseal(salted)) << "entropy given when sealing is needed to unseal";

    mxbtest::TempDevice other;  // now the process's device, with a key of its own
    EXPECT_FALSE(Unseal(sealed)) << "another device's key";
}

}  // namespace
