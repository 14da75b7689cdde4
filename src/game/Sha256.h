#pragma once
// SHA-256 of a byte string, as the content build's hash list records it
// (lower-case hexadecimal, the form sha256sum prints).

#include <cstddef>
#include <string>

std::string ElkSha256Hex(const void* data, size_t size);
