/*
 * Seals and unseals byte blobs with a key that comes from the device's key file. Both directions
 * check their arguments, fetch the key, allocate the output, run the cipher and wipe the key, and
 * they fill dataOut only once nothing can fail any more. The key is read anew for each call and
 * kept nowhere between calls. Output blocks come from malloc, which is why LocalFree is a plain
 * free.
 */
#include "platform/protect/Protect.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/files/HostRead.h"
#include "platform/storage/Device.h"

namespace platform {

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

bool SodiumReady() {
    // sodium_init gives 1 when the library was already set up, so only a negative result is a
    // failure. The static runs it once and keeps the answer for the whole process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The device key, bound to the caller's entropy when there is one: data sealed with some
// entropy unseals only with the same.
bool DeviceKey(const DATA_BLOB* entropy, Key& key) {
    Device* device = Device::Current();
    if (!device)
        return false;
    struct stat st;
    int fd = OpenRegularFile(device->KeyFile(), st);
    if (fd < 0)
        return false;
    Key raw;
    // A key file shorter than the key fails here, while bytes beyond the key's length are not
    // looked at.
    bool whole = read(fd, raw.data(), raw.size()) == static_cast<ssize_t>(raw.size());
    close(fd);
    if (!whole) {
        sodium_memzero(raw.data(), raw.size());
        return false;
    }
    // The hash is keyed with the device key, so the result depends on both it and the entropy. An
    // entropy blob of length 0 counts as none and gives the raw key.
    if (entropy && entropy->cbData > 0) {
        crypto_generichash(key.data(), key.size(), entropy->pbData, entropy->cbData, raw.data(),
                           raw.size());
    } else {
        key = raw;
    }
    sodium_memzero(raw.data(), raw.size());
    return true;
}

// Memory that LocalFree releases. Never null, so even empty data has a pointer to free.
BYTE* Allocate(std::size_t size) {
    return static_cast<BYTE*>(std::malloc(size ? size : 1));
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

}  // namespace platform

using namespace platform;

BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR, DATA_BLOB* entropy, void*, void*, DWORD,
                      DATA_BLOB* dataOut) {
    if (!dataIn || !dataOut || (!dataIn->pbData && dataIn->cbData))
        return Fail(ERROR_INVALID_PARAMETER);
    Key key;
    if (!SodiumReady() || !DeviceKey(entropy, key))
        return Fail(ERROR_INVALID_DATA);
    // nonce || box: a fresh random nonce each time, so the same code never seals alike twice.
    const std::size_t size =
        crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + dataIn->cbData;
    // With a 24-byte nonce and a 16-byte tag, 5 bytes of input take 24 + 16 + 5 = 45 bytes.
    BYTE* out = Allocate(size);
    if (!out) {
        sodium_memzero(key.data(), key.size());
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    static const BYTE kNothing = 0;
    // The nonce just written at the front of out is also the one passed in. Empty input may come
    // with a null pointer, so kNothing stands in as a valid address.
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          dataIn->cbData ? dataIn->pbData : &kNothing, dataIn->cbData, out,
                          key.data());
    sodium_memzero(key.data(), key.size());
    dataOut->cbData = static_cast<DWORD>(size);
    dataOut->pbData = out;
    return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* entropy, void*, void*,
                        DWORD, DATA_BLOB* dataOut) {
    if (description)
        *description = nullptr;
    if (!dataIn || !dataOut || (!dataIn->pbData && dataIn->cbData))
        return Fail(ERROR_INVALID_PARAMETER);
    constexpr std::size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Checked before the subtraction below, which would otherwise wrap around. A blob of exactly
    // 40 bytes passes and unseals to empty data.
    if (dataIn->cbData < kOverhead)
        return Fail(ERROR_INVALID_DATA);
    Key key;
    if (!SodiumReady() || !DeviceKey(entropy, key))
        return Fail(ERROR_INVALID_DATA);
    const std::size_t size = dataIn->cbData - kOverhead;
    BYTE* out = Allocate(size);
    if (!out) {
        sodium_memzero(key.data(), key.size());
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    int opened = crypto_secretbox_open_easy(out, dataIn->pbData + crypto_secretbox_NONCEBYTES,
                                            dataIn->cbData - crypto_secretbox_NONCEBYTES,
                                            dataIn->pbData, key.data());
    sodium_memzero(key.data(), key.size());
    // A changed byte, another device key and the wrong entropy all end here with the same error,
    // and dataOut stays as the caller left it.
    if (opened != 0) {
        std::free(out);
        return Fail(ERROR_INVALID_DATA);
    }
    if (description) {
        // The seal keeps no description; the caller gets an empty one to free.
        *description = static_cast<LPWSTR>(std::calloc(1, sizeof(wchar_t)));
    }
    dataOut->cbData = static_cast<DWORD>(size);
    dataOut->pbData = out;
    return TRUE;
}

void* LocalFree(void* memory) {
    std::free(memory);
    return nullptr;
}
