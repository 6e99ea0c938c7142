#pragma once
// Checks a file on disk against a minisign signature without copying the file
// into the program's memory. Any thread.

#include "core/result.hpp"
#include "notice/minisign.hpp"

namespace vellox::notice {

// Reads the open file `fd` from its start: a prehashed signature's hash is
// taken in pieces of 64 KiB; a legacy signature, which covers the bytes
// themselves, gets the file mapped read-only, whose pages the system can drop
// again at any time. Fails like verify_minisign, or when the file cannot be read.
[[nodiscard]] Result<> verify_minisign_file(const MinisignPublicKey& key,
                                            const MinisignSignature& signature, int fd);

}  // namespace vellox::notice
