/*
 * Runs one blocking libcurl transfer per call and streams the response to the caller's handlers.
 * https_get sets up the handle and performs it; libcurl calls on_write for body data, which
 * delivers the head first and then the chunk. An Exchange on the stack carries the head and the
 * stop flag between these callbacks and https_get. https_get_body builds on this with handlers
 * that collect a body of limited size.
 */
#include "notice/https_client.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace vellox::notice {
namespace {

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void init_curl_once() {
  // Concurrent first calls wait here for a single initialisation, since curl_global_init is not
  // thread-safe in every libcurl build.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Result<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{fmt::format("cannot read certificate file {}", path)};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The system's root bundle followed by the extra authorities, as one PEM text.
Result<std::string> trust_bundle(const std::string& extra_ca_file) {
  auto extra = read_file(extra_ca_file);
  if (!extra) return extra.error();
  std::string bundle;
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  // The cainfo field exists only from this struct age on, so the age is checked before the field
  // is read.
  if (info->age >= CURLVERSION_SEVENTH && info->cainfo) {
    auto system = read_file(info->cainfo);
    // A system bundle that cannot be read is passed over, which leaves the extra authorities alone
    // in the text.
    if (system) bundle = std::move(*system);
  }
  // Keeps the bundle's last line from running into the first line of the extra file when it ends
  // without a newline.
  bundle.append("\n");
  bundle.append(*extra);
  return bundle;
}

// Lives on the stack of one https_get call; libcurl calls back into it.
struct Exchange {
  CURL* easy = nullptr;
  const HttpsHandlers* handlers = nullptr;
  HttpsHead head;
  bool head_delivered = false;
  bool stopped = false;

  bool deliver_head() {
    // on_write asks before each chunk, so later calls only repeat whether the exchange goes on.
    if (head_delivered) return !stopped;
    head_delivered = true;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &head.status);
    // libcurl reports an unknown length as -1, which leaves content_length absent.
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0) head.content_length = static_cast<uint64_t>(length);
    if (handlers->on_head && !handlers->on_head(head)) stopped = true;
    return !stopped;
  }
};

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  size_t bytes = size * count;
  // Taking fewer bytes than offered makes libcurl abort the transfer with a write error.
  if (!exchange.deliver_head()) return 0;
  if (exchange.handlers->on_chunk && !exchange.handlers->on_chunk(std::string_view(data, bytes))) {
    exchange.stopped = true;
    return 0;
  }
  return bytes;
}

std::string curl_failure(CURLcode code, const char* detail) {
  if (detail[0] != '\0') return fmt::format("{}: {}", curl_easy_strerror(code), detail);
  return curl_easy_strerror(code);
}

}  // namespace

Result<HttpsOutcome> https_get(const HttpsRequest& request, const HttpsHandlers& handlers) {
  init_curl_once();
  Easy easy(curl_easy_init());
  if (!easy) return Error{"cannot create an HTTP client"};
  CURL* e = easy.get();

  Slist headers;
  for (const auto& line : request.headers) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) return Error{"cannot create an HTTP client"};
    (void)headers.release();
    // From the second header on, grown is the same list head that headers held, so without the
    // release before it this reset would free the list in use.
    headers.reset(grown);
  }

  std::string bundle;
  if (request.extra_ca_file) {
    auto made = trust_bundle(*request.extra_ca_file);
    if (!made) return made.error();
    bundle = std::move(*made);
  }

  Exchange exchange;
  exchange.easy = e;
  exchange.handlers = &handlers;
  char detail[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, request.redirects == FollowRedirects::Yes ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for time-outs, which would disturb a process with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &exchange);
  if (request.total_timeout.count() > 0) {
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
  }
  if (request.connect_timeout.count() > 0) {
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(request.connect_timeout.count()));
  }
  if (request.stall_timeout.count() > 0) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_timeout.count()));
  }
  if (!bundle.empty()) {
    // With NOCOPY libcurl reads the text in place, so bundle must stay alive and unchanged until
    // the transfer is over.
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
  }

  CURLcode code = curl_easy_perform(e);
  // Tested before the code, because a handler's stop also surfaces as a libcurl error but counts
  // as an outcome here.
  if (exchange.stopped) return HttpsOutcome{exchange.head, true};
  if (code != CURLE_OK) return Error{curl_failure(code, detail)};
  // Without a body on_write may not have run, so the head is delivered now; on_head can still set
  // stopped at this point.
  exchange.deliver_head();
  return HttpsOutcome{exchange.head, exchange.stopped};
}

Result<HttpsResponse> https_get_body(const HttpsRequest& request, uint64_t max_body_bytes) {
  HttpsResponse response;
  bool too_long = false;
  HttpsHandlers handlers;
  handlers.on_head = [&](const HttpsHead& head) {
    response.status = head.status;
    too_long = head.content_length && *head.content_length > max_body_bytes;
    // Any other status ends the exchange early, yet the caller still gets a response with that
    // status and an empty body.
    return !too_long && head.status >= 200 && head.status <= 299 && head.status != 204;
  };
  handlers.on_chunk = [&](std::string_view chunk) {
    // Also covers a body of unannounced length: with a limit of 10, 8 bytes held and 3 arriving,
    // 11 is too long and nothing is appended.
    too_long = response.body.size() + chunk.size() > max_body_bytes;
    if (!too_long) response.body.append(chunk);
    return !too_long;
  };
  auto outcome = https_get(request, handlers);
  // Has to come first: a body refused by these handlers comes back from https_get as a successful
  // outcome.
  if (too_long) return Error{fmt::format("the answer is longer than {} bytes", max_body_bytes)};
  if (!outcome) return outcome.error();
  response.status = outcome->head.status;
  return response;
}

}  // namespace vellox::notice
