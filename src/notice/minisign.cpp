/*
 * Reads minisign public keys and signatures and verifies them with libsodium. Both parsers check
 * decoded lengths before they fill fixed-size arrays. Both public verify functions end in
 * verify_signed_bytes, which receives the message itself for a legacy signature and the 64-byte
 * hash for a prehashed one. A caller that reads its message in pieces feeds a MinisignHasher,
 * calls finish() once and passes the hash to verify_minisign_prehash.
 */
#include "notice/minisign.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <mutex>
#include <optional>
#include <vector>

namespace vellox::notice {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
  static std::once_flag once;
  static bool ready = false;
  // sodium_init() returns 0 on the first set-up, 1 when the library was set up before and -1 on
  // failure, so both 0 and 1 count as ready. The outcome is kept, and a failure is not retried.
  std::call_once(once, [] { ready = sodium_init() >= 0; });
  return ready;
}

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
  if (text.empty()) return std::vector<uint8_t>{};
  // Base64 decodes to fewer bytes than it has characters, so the text's length is room enough; the
  // vector is cut to the real length afterwards.
  std::vector<uint8_t> out(text.size());
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first character outside the alphabet without
  // reporting an error. Comparing `end` with the text's end is what refuses trailing characters:
  // "QUJD" gives three bytes, "QUJD\n" gives nothing.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final newline adds no empty line, but blank lines in between are kept, so line positions
  // stay true: "a\n\nb\n" gives "a", "" and "b". The views point into `text`, which must outlive
  // them.
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The text itself when it already reads as a minisign file, else its Base64 decoding.
std::optional<std::string> minisign_file_text(std::string_view text) {
  if (text.starts_with(kUntrusted)) return std::string(text);
  auto decoded = base64_decode(text);
  if (!decoded) return std::nullopt;
  return std::string(decoded->begin(), decoded->end());
}

// The destination's size sets how much is copied. The caller must already have checked that `from`
// holds at least `at` + N bytes, since nothing here does.
template <std::size_t N>
void copy_into(std::array<uint8_t, N>& to, const std::vector<uint8_t>& from, std::size_t at) {
  std::copy(from.begin() + static_cast<std::ptrdiff_t>(at),
            from.begin() + static_cast<std::ptrdiff_t>(at + N), to.begin());
}

}  // namespace

std::string key_id_text(const MinisignKeyId& id) {
  // Minisign stores the id little-endian and prints it as one 64-bit number.
  std::string out;
  // The bytes 01 02 03 04 05 06 07 08 come out as "0807060504030201"; the fixed width of two keeps
  // leading zeros, so the text has 16 digits.
  for (auto it = id.rbegin(); it != id.rend(); ++it) out += fmt::format("{:02X}", *it);
  return out;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
  auto file = minisign_file_text(text);
  if (!file) return Error{"the update public key is not valid Base64"};
  for (auto line : lines_of(*file)) {
    // The first line that is neither blank nor an untrusted comment decides the result; lines
    // after it are not looked at.
    if (line.empty() || line.starts_with(kUntrusted)) continue;
    auto raw = base64_decode(line);
    // 42 bytes are 2 of algorithm, 8 of key id and 32 of key, hence the offsets 2 and 10 below.
    // Checking the size first also keeps the two index reads within the vector.
    if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
      return Error{"the update public key is not a minisign Ed25519 key"};
    }
    MinisignPublicKey key;
    copy_into(key.key_id, *raw, 2);
    copy_into(key.key, *raw, 10);
    return key;
  }
  return Error{"the update public key holds no key line"};
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
  auto file = minisign_file_text(text);
  if (!file) return Error{"the update signature is not valid Base64"};
  auto lines = lines_of(*file);
  // The four lines are found by position: untrusted comment, signature, trusted comment, global
  // signature. Lines beyond the fourth are ignored.
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return Error{"the update signature is not a minisign signature"};
  }
  auto raw = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature; the global signature is 64 bytes
  // with no header.
  if (!raw || raw->size() != 74 || !global || global->size() != 64) {
    return Error{"the update signature is not a minisign signature"};
  }
  MinisignSignature signature;
  std::string_view algorithm(reinterpret_cast<const char*>(raw->data()), 2);
  // Only the case of the second letter tells the two forms apart, so this comparison must stay
  // case-sensitive.
  if (algorithm == "ED") {
    signature.prehashed = true;
  } else if (algorithm != "Ed") {
    return Error{"the update signature uses an unknown algorithm"};
  }
  copy_into(signature.key_id, *raw, 2);
  copy_into(signature.signature, *raw, 10);
  // Kept exactly as written, without trimming, because the global signature covers these bytes.
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  copy_into(signature.global_signature, *global, 0);
  return signature;
}

namespace {

// `signed_bytes` is the message itself for a legacy signature, its hash for a prehashed one.
Result<> verify_signed_bytes(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::string_view signed_bytes) {
  if (!sodium_ready()) return Error{"cannot initialise the signature library"};
  // The id serves to give a clearer message when the wrong key was used. A matching id proves
  // nothing; the signature checks below decide.
  if (signature.key_id != key.key_id) {
    return Error{fmt::format("the update was signed with key {}, not with the trusted key {}",
                             key_id_text(signature.key_id), key_id_text(key.key_id))};
  }
  if (crypto_sign_verify_detached(signature.signature.data(),
                                  reinterpret_cast<const unsigned char*>(signed_bytes.data()),
                                  signed_bytes.size(), key.key.data()) != 0) {
    return Error{"the update's signature does not match the downloaded file"};
  }

  // The global signature covers the 64 signature bytes followed directly by the trusted comment
  // without its prefix. Any other order or a separator would make a genuine comment fail.
  std::vector<uint8_t> global_message(signature.signature.begin(), signature.signature.end());
  global_message.insert(global_message.end(), signature.trusted_comment.begin(),
                        signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(),
                                  global_message.size(), key.key.data()) != 0) {
    return Error{"the update signature's trusted comment has been altered"};
  }
  return {};
}

std::string_view bytes_of(const MinisignPrehash& prehash) {
  return {reinterpret_cast<const char*>(prehash.data()), prehash.size()};
}

}  // namespace

Result<> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                         std::string_view message) {
  if (!signature.prehashed) return verify_signed_bytes(key, signature, message);
  MinisignHasher hasher;
  hasher.update(message);
  // The temporary hash lives until the end of this full expression, so the view into it stays
  // valid during the call.
  return verify_signed_bytes(key, signature, bytes_of(hasher.finish()));
}

MinisignHasher::MinisignHasher() {
  (void)sodium_ready();
  // No key is used. The output length is mixed into BLAKE2b, so it must be the same here and in
  // finish(): 64 bytes, the size of MinisignPrehash. A failed library set-up is not reported here
  // but by verify_signed_bytes, which asks sodium_ready() again.
  crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

void MinisignHasher::update(std::string_view bytes) {
  crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size());
}

// Ends the hash: the state takes no further bytes afterwards, so another message needs a new
// hasher.
MinisignPrehash MinisignHasher::finish() {
  MinisignPrehash prehash{};
  crypto_generichash_final(&state_, prehash.data(), prehash.size());
  return prehash;
}

Result<> verify_minisign_prehash(const MinisignPublicKey& key, const MinisignSignature& signature,
                                 const MinisignPrehash& prehash) {
  // Without this test the 64 hash bytes would be checked as if they were the file that a legacy
  // signature covers.
  if (!signature.prehashed) {
    return Error{"a legacy signature covers the file itself, not its hash"};
  }
  return verify_signed_bytes(key, signature, bytes_of(prehash));
}

}  // namespace vellox::notice
