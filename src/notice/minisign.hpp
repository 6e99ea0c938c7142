#pragma once
// Minisign public keys and signatures, and their verification with libsodium
// (Ed25519 over the file itself, or over its BLAKE2b-512 hash for the
// prehashed form). Pure apart from libsodium's one-time set-up; any thread.

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vellox::notice {

using MinisignKeyId = std::array<uint8_t, 8>;

struct MinisignPublicKey {
  MinisignKeyId key_id{};
  std::array<uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the signature covers BLAKE2b-512 of the file
  MinisignKeyId key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;                 // the text after "trusted comment: "
  std::array<uint8_t, 64> global_signature{};  // covers signature + trusted comment
};

// Reads a public key given as the Base64 of the whole public-key file (its
// untrusted-comment line and its key line), or as the key file's text.
[[nodiscard]] Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

// Reads a signature file's text, or the Base64 of that text.
[[nodiscard]] Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// Succeeds only when `signature` was made by `key` over `message` and its
// trusted comment is intact. Fails with a text naming what does not match.
[[nodiscard]] Result<> verify_minisign(const MinisignPublicKey& key,
                                       const MinisignSignature& signature,
                                       std::string_view message);

using MinisignPrehash = std::array<uint8_t, 64>;

// The BLAKE2b-512 hash that a prehashed signature covers, fed piece by piece.
class MinisignHasher {
 public:
  MinisignHasher();
  void update(std::string_view bytes);
  [[nodiscard]] MinisignPrehash finish();

 private:
  crypto_generichash_state state_{};
};

// The same check as verify_minisign for a prehashed signature, given the hash
// of the message instead of the message. Fails for a legacy signature, which
// covers the bytes themselves.
[[nodiscard]] Result<> verify_minisign_prehash(const MinisignPublicKey& key,
                                               const MinisignSignature& signature,
                                               const MinisignPrehash& prehash);

// The key id as minisign prints it: 16 upper-case hexadecimal digits.
[[nodiscard]] std::string key_id_text(const MinisignKeyId& id);

}  // namespace vellox::notice
