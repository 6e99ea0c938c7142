#pragma once
// A small HTTPS server on 127.0.0.1 for the notice and updater tests. It
// makes a throwaway certificate authority with `openssl` and a server
// certificate for 127.0.0.1 signed by it, then answers GET requests from a
// table of scripted replies, one connection per request. Other threads may
// change the table and read the recorded requests.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace vellox::notice::testing {

enum class Announce { Length, Nothing };

struct Reply {
  Reply() = default;
  Reply(int status_, std::string body_, std::chrono::milliseconds delay = {},
        std::optional<std::size_t> send_only_ = {})
      : status(status_), body(std::move(body_)), delay_before_head(delay), send_only(send_only_) {}

  int status = 200;
  std::string body;
  std::chrono::milliseconds delay_before_head{0};  // server waits before answering
  std::optional<std::size_t> send_only;  // send the full Content-Length but only this many bytes
  // Instead of `body`: this many filler bytes, made and written 64 KiB at a time,
  // so that the server holds none of it.
  std::optional<uint64_t> filler_bytes;
  // Nothing: no Content-Length; the body ends when the server closes the connection.
  Announce announce = Announce::Length;
  std::chrono::milliseconds pause_between_pieces{0};  // between 64 KiB pieces of the body

  // `bytes` filler bytes, sent as fast as the client takes them.
  static Reply filler(uint64_t bytes, Announce announce) {
    Reply reply;
    reply.filler_bytes = bytes;
    reply.announce = announce;
    return reply;
  }
};

struct SeenRequest {
  std::string method;
  std::string target;
  std::vector<std::string> header_lines;  // as sent, without line ends
};

class TlsTestServer {
 public:
  TlsTestServer();
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  // "https://127.0.0.1:<port>" followed by `path`.
  [[nodiscard]] std::string url(const std::string& path) const;
  // The PEM file of the authority that signed the server's certificate.
  [[nodiscard]] std::filesystem::path ca_file() const;
  // Answers GET `path` with `reply` from now on; unknown paths get 404.
  void set(const std::string& path, Reply reply);
  [[nodiscard]] std::vector<SeenRequest> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vellox::notice::testing
