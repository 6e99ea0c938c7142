/*
 * Serves prepared replies over HTTPS on the loopback address and logs the requests it sees. One
 * thread accepts connections and gives each its own thread, which does the handshake, reads the
 * request head, looks up the reply by path and sends it, with pauses where the reply asks for
 * them. Test and server threads share the routes, the log and the stop flag under one mutex. A
 * connection carries one request and is then closed. Destruction raises the stop flag, which cuts
 * the pauses short, and joins the threads.
 */
#include "tls_test_server.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <istream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vellox::notice::testing {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

void make_certificates(const std::filesystem::path& dir) {
  write_file(dir / "server.ext",
             "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
             "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n");
  // The order matters: the last step signs the request of the second with the key and certificate
  // of the first.
  const std::vector<std::vector<std::string>> steps = {
      {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
       "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
       "/CN=Vellox throwaway test CA"},
      {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
       "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
      {"openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
       "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
  };
  for (const auto& step : steps) {
    if (run_program(step, dir) != 0) throw std::runtime_error("openssl failed: " + step[1]);
  }
}

std::string reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

// The destructor joins all threads before any member goes. The folder is declared first and so is
// removed last.
struct TlsTestServer::Impl {
  TempDir dir;
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor acceptor{io};
  unsigned short port = 0;

  mutable std::mutex mutex;  // guards routes, seen, connections, stopping
  std::condition_variable stop_signal;
  std::map<std::string, Reply> routes;
  std::vector<SeenRequest> seen;
  std::vector<std::thread> connections;
  bool stopping = false;
  std::thread accept_thread;

  Impl() {
    make_certificates(dir.path());
    tls.use_certificate_chain_file((dir.path() / "server.pem").string());
    tls.use_private_key_file((dir.path() / "server.key").string(), asio::ssl::context::pem);
    // Port 0 lets the system pick a free one, so servers running side by side do not collide. The
    // real number can be read only after the bind.
    tcp::endpoint local(asio::ip::address_v4::loopback(), 0);
    acceptor.open(local.protocol());
    acceptor.bind(local);
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    // Started last, since the loop uses everything set up above. Clients can connect as soon as
    // the constructor returns, because the socket already listens.
    accept_thread = std::thread([this] { accept_loop(); });
  }

  ~Impl() {
    {
      // Setting the flag under the lock keeps a thread from missing it between its check and its
      // sleep.
      std::lock_guard lock(mutex);
      stopping = true;
    }
    stop_signal.notify_all();
    // Wake the blocking accept with one last connection.
    boost::system::error_code ec;
    tcp::socket waker(io);
    waker.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
    // Once this thread has ended, nothing adds to `connections`, so the list can be walked without
    // the lock. Holding it would block the threads that are being joined.
    accept_thread.join();
    for (auto& t : connections) t.join();
  }

  void accept_loop() {
    while (true) {
      tcp::socket socket(io);
      boost::system::error_code ec;
      acceptor.accept(socket, ec);
      // Taken after the blocking accept, so tests can set replies meanwhile. It covers both the
      // flag and the thread list, so no connection is added after the stop.
      std::lock_guard lock(mutex);
      if (stopping) return;
      if (ec) continue;
      connections.emplace_back([this, s = std::move(socket)]() mutable { serve(std::move(s)); });
    }
  }

  void serve(tcp::socket socket) {
    asio::ssl::stream<tcp::socket> stream(std::move(socket), tls);
    boost::system::error_code ec;
    stream.handshake(asio::ssl::stream_base::server, ec);
    // A client that rejects the certificate ends here and leaves no entry in the log.
    if (ec) return;
    asio::streambuf buffer;
    asio::read_until(stream, buffer, "\r\n\r\n", ec);
    if (ec) return;

    SeenRequest request;
    std::istream head(&buffer);
    std::string line;
    std::getline(head, line);
    // Splitting at white space turns "GET /a HTTP/1.1" into "GET" and "/a".
    std::istringstream(line) >> request.method >> request.target;
    // `getline` leaves the carriage return, so the empty line that ends the head reads as "\r".
    while (std::getline(head, line) && line != "\r") {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      request.header_lines.push_back(line);
    }

    Reply reply{404, "not here"};
    {
      std::unique_lock lock(mutex);
      seen.push_back(request);
      // The reply is copied, so a later `set` does not disturb an answer already under way.
      if (auto it = routes.find(request.target); it != routes.end()) reply = it->second;
      // The wait releases the mutex, so other connections go on during the delay. It returns true
      // only when the server stops.
      if (stop_signal.wait_for(lock, reply.delay_before_head, [this] { return stopping; })) return;
    }

    // The full length is announced even if less will be sent: a body of 100 bytes with `send_only`
    // 50 says 100 and sends 50.
    const uint64_t length = reply.filler_bytes.value_or(reply.body.size());
    std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                         reason_phrase(reply.status) + "\r\nContent-Type: application/json\r\n";
    // Without this header the client learns the end of the body only from the closing connection.
    if (reply.announce == Announce::Length) {
      answer += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    answer += "Connection: close\r\n\r\n";
    asio::write(stream, asio::buffer(answer), ec);
    if (!ec) write_body(stream, reply);
    stream.shutdown(ec);
  }

  // Writes the body in pieces of 64 KiB; stops early when the client goes away or the server stops.
  void write_body(asio::ssl::stream<tcp::socket>& stream, const Reply& reply) {
    constexpr std::size_t kPiece = 64 * 1024;
    const std::string filler(kPiece, 'x');
    // `filler_bytes` takes precedence over the body and `send_only`, and lets a huge reply be sent
    // from one 64 KiB buffer. Otherwise `send_only` is capped at the body's size.
    const uint64_t total = reply.filler_bytes.value_or(
        std::min(reply.send_only.value_or(reply.body.size()), reply.body.size()));
    boost::system::error_code ec;
    for (uint64_t sent = 0; sent < total && !ec;) {
      // The last piece is whatever remains: 150 KiB go out as 64, 64 and 22.
      const auto size = static_cast<std::size_t>(std::min<uint64_t>(kPiece, total - sent));
      asio::const_buffer piece = reply.filler_bytes ? asio::buffer(filler.data(), size)
                                                    : asio::buffer(reply.body.data() + sent, size);
      asio::write(stream, piece, ec);
      sent += size;
      // There is no pause after the last piece, so n pieces have n - 1 pauses.
      if (reply.pause_between_pieces.count() > 0 && sent < total) {
        std::unique_lock lock(mutex);
        if (stop_signal.wait_for(lock, reply.pause_between_pieces, [this] { return stopping; })) {
          return;
        }
      }
    }
  }
};

TlsTestServer::TlsTestServer() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the pointer needs the complete `Impl`.
TlsTestServer::~TlsTestServer() = default;

// `path` must begin with a slash, as it follows the port directly.
std::string TlsTestServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(impl_->port) + path;
}

// The file goes away with the server, so it can be used only during the server's life.
std::filesystem::path TlsTestServer::ca_file() const { return impl_->dir.path() / "ca.pem"; }

// Replaces an earlier reply for the same path; the match is exact, including any query.
void TlsTestServer::set(const std::string& path, Reply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[path] = std::move(reply);
}

// Returns a copy, which does not grow with later requests.
std::vector<SeenRequest> TlsTestServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->seen;
}

}  // namespace vellox::notice::testing
