/*
 * Fetches the notice in one bounded request and passes the body through lossy UTF-8 decoding, JSON
 * reading and cleaning; a failure at any of these steps ends as an empty result without a reason.
 */
#include "notice/notice_fetch.hpp"

#include "notice/https_client.hpp"
#include "notice/notice_cleaning.hpp"
#include "records/utf8_lossy.hpp"

namespace vellox::notice {

std::optional<records::Notice> fetch_notice(const NoticeSource& source,
                                            std::string_view app_version) {
  HttpsRequest request;
  request.url = source.endpoint;
  request.headers = {"Accept: application/json"};
  request.total_timeout = source.timeout;
  request.extra_ca_file = source.extra_ca_file;
  auto response = https_get_body(request, kMaxNoticeBytes);
  if (!response) return std::nullopt;
  // 204 lies within the 2xx range, so it needs its own test.
  if (response->status == 204 || response->status < 200 || response->status > 299) {
    return std::nullopt;
  }

  auto wire = records::wire_notice_from_json(records::decode_utf8_lossy(response->body));
  // The outer test catches a body that cannot be read, the inner one the JSON literal null.
  if (!wire || !*wire) return std::nullopt;
  return clean_notice(**wire, app_version);
}

}  // namespace vellox::notice
