// Data protection with the device key (D/protect.key): authenticated encryption (libsodium's
// secretbox; the sealed blob is nonce || box), so a changed byte or a cut blob does not unseal.
// Entropy, when given, must be the same to unseal; the description is not kept.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Types.h"

struct DATA_BLOB {
    DWORD cbData;
    BYTE* pbData;
};

constexpr DWORD CRYPTPROTECT_UI_FORBIDDEN = 0x1;

constexpr LONG ERROR_INVALID_DATA = 13;  // a blob that does not unseal

// The output's pbData is released with LocalFree.
BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR description, DATA_BLOB* entropy, void* reserved,
                      void* promptStruct, DWORD flags, DATA_BLOB* dataOut);
BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* entropy, void* reserved,
                        void* promptStruct, DWORD flags, DATA_BLOB* dataOut);
void* LocalFree(void* memory);
